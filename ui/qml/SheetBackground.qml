// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Fill of a sheet: top corners rounded 20, bottom corners square, over a soft shadow
// (#141C20 at 0.16, 12 blur, 6 down) drawn as four stacked translucent layers so it renders the
// same on every scene graph back end.
Item {
    id: background

    property color color: AppPalette.surface

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: 12 * (index + 1) / 4
            x: -spread
            y: 6 - spread
            width: background.width + 2 * spread
            height: background.height + 2 * spread
            radius: 20 + spread
            color: Qt.rgba(AppPalette.shadow.r, AppPalette.shadow.g, AppPalette.shadow.b, 0.04)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: background.color
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(0, Math.min(parent.height, parent.height - 20))
        color: background.color
    }
}
