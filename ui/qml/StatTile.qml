// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A figure on a small card: a symbol, the value large and a label below it. Read as one
// element: "value label".
Rectangle {
    id: tile

    property string value
    property string label
    property string symbol

    implicitWidth: 160
    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: AppPalette.surfaceSunken
    Accessible.role: Accessible.StaticText
    Accessible.name: tile.value + " " + tile.label

    Column {
        id: content
        x: 12
        y: 12
        width: tile.width - 24
        spacing: 4
        Accessible.ignored: true
        AppIcon {
            name: tile.symbol
            size: 17
            color: AppPalette.accent
        }
        Text {
            objectName: "tileValue"
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Qt.font({ family: AppFonts.textFamily, pixelSize: Math.round(22 * AppFonts.textScale), weight: Font.DemiBold })
            color: AppPalette.textPrimary
        }
        Text {
            objectName: "tileLabel"
            width: parent.width
            text: tile.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
