// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Launch

// The window's content: the launch gate's splash over the root view. The themed root builds
// the scene anew when the theme's look flips, so the splash plays again then. The root view
// (and with it the tab shell, its screens' modules and the services it starts) is named by its
// file, so the gate builds it behind the splash without holding up the splash's first frame.
Item {
    id: scene

    LaunchGate {
        objectName: "launchGate"
        anchors.fill: parent
        contentSource: Qt.resolvedUrl("RootView.qml")
    }
}
