// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One chip of the floor picker: title, an optional coverage bar (`fill` 0…1) and a one-line
// subtitle; tinted and outlined in the accent when selected.
Rectangle {
    id: chip

    property string title
    property string subtitle
    property real fill: 0
    property bool showsBar: false
    property bool selected: false
    signal tapped()

    width: 140
    height: lines.implicitHeight + 20
    radius: 12
    color: selected ? AppPalette.accentTint : AppPalette.surfaceSunken
    border.width: selected ? 2 : 0
    border.color: AppPalette.accent
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + subtitle
    Accessible.checked: selected

    Column {
        id: lines
        x: 10
        y: 10
        width: chip.width - 20
        spacing: 4
        Text {
            width: parent.width
            text: chip.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        Rectangle {
            visible: chip.showsBar
            width: parent.width
            height: 4
            radius: 2
            color: AppPalette.hairline
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, chip.fill))
                height: parent.height
                radius: 2
                color: AppPalette.success
            }
        }
        Text {
            width: parent.width
            text: chip.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
    TapHandler { onTapped: chip.tapped() }
}
