// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Stands in for the canteen's day menu until the food screens provide it: the section title
// and an empty state. Gets `canteen` ({id, name}) like the real menu.
Column {
    id: menu

    property var canteen: ({})

    spacing: 8

    SectionHeader {
        width: menu.width
        title: "Today's menu"
    }
    EmptyStateView {
        objectName: "canteenMenuEmpty"
        width: menu.width
        systemImage: "fork.knife"
        message: "The menu is not shown here yet."
    }
}
