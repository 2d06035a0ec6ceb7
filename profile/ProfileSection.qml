// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One group of the profile's list: a small header, the rows on one card (a hairline between
// rows), and a footer note. Rows are the children; each fills the card's width.
Column {
    id: section

    property string header
    property string footer
    default property alias rows: rowColumn.data

    width: parent ? parent.width : 358
    spacing: 6

    Text {
        objectName: "sectionHeader"
        visible: section.header !== ""
        leftPadding: 16
        text: section.header.toUpperCase()
        textFormat: Text.PlainText
        font: AppFonts.caption
        color: AppPalette.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: section.header
    }
    Rectangle {
        width: section.width
        height: rowColumn.implicitHeight
        radius: 12
        color: AppPalette.surface
        border.width: AppPalette.dark ? 1 : 0
        border.color: AppPalette.hairline
        Column {
            id: rowColumn
            width: parent.width
        }
    }
    Text {
        objectName: "sectionFooter"
        visible: section.footer !== ""
        width: section.width
        leftPadding: 16
        rightPadding: 16
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
}
