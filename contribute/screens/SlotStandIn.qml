// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A pushed page whose screen comes later: its title and what it will do.
Column {
    id: standIn

    property string title
    property string text

    spacing: 12
    padding: 16
    ScreenTitle { text: standIn.title }
    Text {
        width: standIn.width - 32
        text: standIn.text
        wrapMode: Text.Wrap
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
}
