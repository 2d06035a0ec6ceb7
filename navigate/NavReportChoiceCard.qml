// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One choice of the full report form, the whole card a button: a scope card (symbol in an
// accent circle, title, subtitle, a check when selected) or, with `reasonRow`, a reason row
// (symbol in a small circle, the title, a radio mark). `chosen` on every tap.
PressableButton {
    id: card

    property string symbol
    property string title
    property string subtitle
    property bool selected: false
    property bool reasonRow: false
    property string hint

    signal chosen()

    implicitHeight: Math.max(reasonRow ? 30 : 34, texts.implicitHeight) + 24
    focusPolicy: Qt.NoFocus
    contentItem: Item {
        Rectangle {
            id: circle
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: card.reasonRow ? 30 : 34
            height: width
            radius: width / 2
            color: card.reasonRow ? (card.selected ? AppPalette.amberTint : AppPalette.surfaceSunken)
                                  : (card.selected ? AppPalette.accent : AppPalette.accentSoft)
            AppIcon {
                anchors.centerIn: parent
                name: card.symbol
                size: card.reasonRow ? 15 : 16
                color: card.reasonRow ? (card.selected ? AppPalette.amber : AppPalette.textSecondary)
                                      : (card.selected ? AppPalette.onAccent : AppPalette.accentStrong)
            }
        }
        Column {
            id: texts
            anchors.left: circle.right
            anchors.leftMargin: 12
            anchors.right: mark.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 15
                font.weight: card.reasonRow ? Font.Normal : Font.DemiBold
                color: AppPalette.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "choiceSubtitle"
                width: parent.width
                visible: card.subtitle !== ""
                text: card.subtitle
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
                wrapMode: Text.Wrap
            }
        }
        AppIcon {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: card.reasonRow || card.selected
            name: card.reasonRow ? (card.selected ? "largecircle.fill.circle" : "circle") : "checkmark.circle.fill"
            size: 17
            color: card.reasonRow && !card.selected ? AppPalette.hairline : AppPalette.accent
        }
    }
    background: CardSurface {
        padding: 0
        fill: AppPalette.surface
    }
    Accessible.role: Accessible.Button
    Accessible.name: subtitle !== "" ? title + ", " + subtitle : title
    Accessible.description: hint
    Accessible.selected: selected
    onClicked: chosen()
}
