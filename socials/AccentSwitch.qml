// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The socials screens' share switch: a round track in the accent colour when on, the muted
// surface when off, a white knob; dimmed while it cannot be changed (it still shows its state).
T.Switch {
    id: control

    implicitWidth: 51
    implicitHeight: 31
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? AppPalette.accent : AppPalette.surfaceMuted
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 27
            height: 27
            radius: height / 2
            color: "white"
        }
    }
}
