// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A switch row of the profile's list: symbol, title, optional second line and the switch,
// tinted with the accent. `checked` follows the owner's state; a flip emits `flipped(on)` and
// the owner stores it.
T.Switch {
    id: toggle

    property string symbol
    property string title
    property string subtitle
    property bool on: false
    signal flipped(bool on)

    width: parent ? parent.width : 358
    implicitHeight: Math.max(52, lines.implicitHeight + 22)
    checked: on
    text: title
    Accessible.name: title
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => toggle.on)
        toggle.flipped(wanted)
    }

    contentItem: Item {
        AppIcon {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            name: toggle.symbol
            size: 20
            color: AppPalette.accent
        }
        Column {
            id: lines
            x: 52
            width: parent.width - x - 80
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: lines.width
                text: toggle.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.body
                color: AppPalette.textPrimary
            }
            Text {
                width: lines.width
                visible: toggle.subtitle !== ""
                text: toggle.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
    indicator: Rectangle {
        x: toggle.width - width - 16
        anchors.verticalCenter: parent.verticalCenter
        width: 51
        height: 31
        radius: height / 2
        color: toggle.checked ? AppPalette.accent : AppPalette.surfaceMuted
        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 27
            height: 27
            radius: height / 2
            color: "white"
        }
    }
}
