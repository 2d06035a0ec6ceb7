// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A small upper-case caption: optional symbol and `text` in capitals (caption style, bold,
// kerning 0.7) in the strong accent.
Row {
    id: kicker

    property string text
    property string systemImage

    spacing: 5
    AppIcon {
        visible: kicker.systemImage !== ""
        name: kicker.systemImage
        size: 12
        color: AppPalette.accentStrong
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "kickerText"
        visible: kicker.text !== ""
        text: kicker.text.toUpperCase()
        font.family: AppFonts.caption.family
        font.pixelSize: AppFonts.caption.pixelSize
        font.bold: true
        font.letterSpacing: 0.7
        color: AppPalette.accentStrong
        anchors.verticalCenter: parent.verticalCenter
    }
}
