// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// What the program is made of: one row per library, font and data source this build contains,
// its name above its licence or credit. Rows are not tappable.
Item {
    id: licences

    property var items: []

    AppBackground {
        anchors.fill: parent
    }
    ListView {
        id: list
        objectName: "licencesList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        topMargin: 12
        bottomMargin: 24
        spacing: 8
        clip: true
        model: licences.items
        delegate: Rectangle {
            required property var modelData
            width: list.width
            height: lines.implicitHeight + 8 + 16
            radius: 12
            color: AppPalette.surface
            Column {
                id: lines
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 4
                Text {
                    width: lines.width
                    text: modelData.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                    color: AppPalette.textPrimary
                }
                Text {
                    width: lines.width
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
        }
    }
}
