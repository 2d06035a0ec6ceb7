// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A symbol in the accent colour in a 22-wide frame, then a wrapping explanation.
Row {
    id: row

    property string symbol
    property string text

    spacing: 10
    Item {
        width: 22
        height: icon.height
        AppIcon { id: icon; anchors.horizontalCenter: parent.horizontalCenter; name: row.symbol; color: AppPalette.accent }
    }
    Text {
        width: row.width - 32
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
}
