// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A route warning or a failed re-plan: the warning symbol and the text in amber on a rounded
// amber tint, wrapping onto as many lines as it needs.
Rectangle {
    id: warning

    property string text

    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: AppPalette.amberTint

    Row {
        id: row
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        AppIcon {
            name: "exclamationmark.triangle.fill"
            size: 15
            color: AppPalette.amber
        }
        Text {
            objectName: "warningText"
            width: parent.width - 23
            text: warning.text
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.amber
            wrapMode: Text.Wrap
        }
    }
}
