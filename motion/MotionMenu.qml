// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui

// A menu choice over {id, <textRole>} entries showing the entry whose id is `current`; a
// long list scrolls in its popup. `chosen(id)` when the user picks one.
ComboBox {
    id: menu

    property var options: []
    property string current

    signal chosen(string id)

    width: 170
    model: options
    valueRole: "id"
    currentIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].id === current)
                return i
        }
        return -1
    }
    displayText: currentIndex >= 0 ? options[currentIndex][textRole] : ""
    onActivated: (i) => menu.chosen(options[i].id)
    // A drawn chevron: the style's tinted indicator image keeps its texture after the menu is
    // gone (Qt 6.4).
    indicator: Text {
        x: menu.width - width - 8
        y: (menu.height - height) / 2
        text: "\u25BE"
        color: AppPalette.textSecondary
        font: AppFonts.body
    }
}
