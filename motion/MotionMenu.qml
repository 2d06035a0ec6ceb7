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

    width: 200
    font: AppFonts.body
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
    // A long name ends in an ellipsis before the chevron instead of running under it.
    contentItem: Text {
        leftPadding: 12
        rightPadding: 28
        text: menu.displayText
        font: menu.font
        color: menu.enabled ? AppPalette.textPrimary : AppPalette.textTertiary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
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
