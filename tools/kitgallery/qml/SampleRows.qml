// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A list of sample places, as the screens' lists show them.
Column {
    id: rows

    width: parent ? parent.width : 358
    spacing: 0

    readonly property var places: [
        { symbol: "fork.knife", title: "Mensa Nord", detail: "Canteen · open until 14:30" },
        { symbol: "books.vertical.fill", title: "Library", detail: "Building B · Level 1" },
        { symbol: "studentdesk", title: "AB F 033", detail: "Lecture hall · 120 seats" },
        { symbol: "cup.and.saucer.fill", title: "Café Lumen", detail: "Building C · Ground floor" },
        { symbol: "toilet.fill", title: "Toilets", detail: "Building B · Level 2" },
        { symbol: "figure.stairs", title: "Stairs East", detail: "Building A" },
        { symbol: "building.2.fill", title: "Main Building", detail: "4 levels" },
        { symbol: "leaf.fill", title: "Courtyard", detail: "Outdoor" }
    ]

    Repeater {
        model: rows.places
        Item {
            required property var modelData
            width: rows.width
            height: 56

            Rectangle {
                id: badge
                width: 36
                height: 36
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: AppPalette.accentSoft
                AppIcon {
                    anchors.centerIn: parent
                    name: modelData.symbol
                    size: 20
                    color: AppPalette.accent
                }
            }
            Column {
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: modelData.title
                    font: AppFonts.buttonLabel
                    color: AppPalette.textPrimary
                }
                Text {
                    text: modelData.detail
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.leftMargin: 48
                anchors.right: parent.right
                height: 1
                color: AppPalette.hairline
            }
        }
    }
}
