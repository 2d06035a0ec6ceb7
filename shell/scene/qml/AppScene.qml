// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell

// The window's content: the launch gate's splash over the root view. Until the launch gate
// exists the root view is shown directly; it goes inside the gate here:
//     LaunchGate { anchors.fill: parent; RootView { anchors.fill: parent } }
Item {
    id: scene

    RootView {
        anchors.fill: parent
    }
}
