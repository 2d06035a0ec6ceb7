// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A card that opens another screen: a badge with the symbol, title and explanation, and a
// chevron; the whole card is the tap target.
CardSurface {
    id: card

    property string symbol
    property string title
    property string text
    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: title

    Item {
        width: parent.width
        height: Math.max(44, lines.implicitHeight)
        Rectangle {
            id: badge
            width: 44
            height: 44
            radius: 12
            color: AppPalette.accentTint
            AppIcon { anchors.centerIn: parent; name: card.symbol; size: 20; color: AppPalette.accent }
        }
        Column {
            id: lines
            x: 56
            width: parent.width - x - 28
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: card.title
                font: AppFonts.buttonLabel
                color: AppPalette.textPrimary
            }
            Text {
                width: parent.width
                text: card.text
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
        AppIcon {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            color: AppPalette.textTertiary
        }
    }
    TapHandler { onTapped: card.tapped() }
}
