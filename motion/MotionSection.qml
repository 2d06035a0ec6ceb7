// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One group of the measuring screen's list: an optional header, its rows on a card, an
// optional footer. Hidden sections take no room.
Column {
    id: section

    property string title
    property string footer
    default property alias rows: card.data

    width: parent ? parent.width : 0
    spacing: 4
    height: visible ? implicitHeight : 0

    SectionHeader {
        visible: section.title !== ""
        title: section.title
    }
    Rectangle {
        width: section.width
        height: card.implicitHeight + 24
        radius: 12
        color: AppPalette.surface
        Column {
            id: card
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
        }
    }
    Text {
        visible: section.footer !== ""
        width: section.width
        wrapMode: Text.Wrap
        text: section.footer
        color: AppPalette.textSecondary
        font: AppFonts.footnote
    }
}
