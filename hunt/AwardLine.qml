// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One award: an amber star and "+10 · Placed a beacon" (plain text, one line, elided).
Row {
    id: line

    property string text
    // The widest the line may be; a longer text is elided.
    property real maxWidth: 360

    spacing: 8
    AppIcon {
        name: "star.fill"
        size: 15
        color: AppPalette.amber
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "awardText"
        width: Math.min(implicitWidth, line.maxWidth - 23)
        anchors.verticalCenter: parent.verticalCenter
        text: line.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppFonts.subheadline.family
        font.pixelSize: AppFonts.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.textPrimary
    }
}
