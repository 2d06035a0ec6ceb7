// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The separator between parts of a screen: a 0.5-point hairline, or the ink flourish while the
// parchment theme is on (switches as soon as the theme does). Full width.
Item {
    id: divider

    readonly property bool flourish: ThemeStore.marauder

    implicitWidth: 358
    implicitHeight: flourish ? 10 : 0.5

    Rectangle {
        objectName: "hairline"
        visible: !divider.flourish
        width: parent.width
        height: 0.5
        color: AppPalette.hairline
    }
    InkFlourish {
        visible: divider.flourish
        width: parent.width
    }
}
