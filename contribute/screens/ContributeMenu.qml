// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui

// A menu choice over {<valueKey>, label} entries showing the entry whose value is `current`;
// `chosen(value)` when the user picks one. Labels may come from the server: plain text.
ComboBox {
    id: menu

    property var options: []
    property string current
    property string valueKey: "id"

    signal chosen(string value)

    implicitWidth: 170
    model: options
    textRole: "label"
    currentIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i][valueKey] === current)
                return i
        }
        return options.length > 0 ? 0 : -1
    }
    displayText: currentIndex >= 0 ? options[currentIndex].label : ""
    onActivated: (i) => menu.chosen(options[i][valueKey])
    contentItem: Text {
        leftPadding: 10
        rightPadding: 24
        verticalAlignment: Text.AlignVCenter
        text: menu.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: AppFonts.subheadline
        color: AppPalette.accent
    }
    background: Rectangle {
        implicitHeight: 36
        radius: 10
        color: AppPalette.surfaceSunken
    }
    // A drawn chevron: the style's tinted indicator image keeps its texture after the menu is
    // gone (Qt 6.4).
    indicator: Text {
        x: menu.width - width - 8
        y: (menu.height - height) / 2
        text: "\u25BE"
        color: AppPalette.accent
        font: AppFonts.body
    }
}
