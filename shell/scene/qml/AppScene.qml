// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Launch
import Quorvane.Shell

// The window's content: the launch gate's splash over the root view. The themed root builds
// the scene anew when the theme's look flips, so the splash plays again then.
Item {
    id: scene

    LaunchGate {
        anchors.fill: parent

        RootView {
            anchors.fill: parent
        }
    }
}
