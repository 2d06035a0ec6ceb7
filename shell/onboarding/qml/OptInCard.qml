// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// One choice of the opt-in step: a card with the choice's symbol, a switch titled `title`
// (accent when on) and `caption` below it.
CardSurface {
    id: card

    property string symbol
    property string title
    property string caption
    property bool checked: false
    signal toggled(bool on)

    padding: 14

    Row {
        width: card.width - 28
        spacing: 12
        IconCircle {
            symbol: card.symbol
        }
        Column {
            width: parent.width - 48
            spacing: 4
            T.Switch {
                id: toggle
                objectName: "switch"
                width: parent.width
                checked: card.checked
                text: card.title
                implicitHeight: Math.max(label.implicitHeight, 31)
                Accessible.name: card.title
                onToggled: card.toggled(checked)
                contentItem: Text {
                    id: label
                    rightPadding: 60
                    text: toggle.text
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    verticalAlignment: Text.AlignVCenter
                    font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                    color: AppPalette.textPrimary
                }
                indicator: Rectangle {
                    x: toggle.width - width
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
                        Behavior on x { NumberAnimation { duration: 150 } }
                    }
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: card.caption
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
}
