// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The kit's secondary button with a symbol before its label.
SecondaryButton {
    id: control
    property string symbol

    Accessible.name: text
    contentItem: Row {
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            size: 16
            color: KitMath.brightness(control.foreground, control.shownBrightness)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: KitMath.brightness(control.foreground, control.shownBrightness)
        }
    }
}
