// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The translucent capsule behind controls (a circle in a square frame): the surface colour at
// low opacity standing in for the blur material, a 0.5-point hairline at 0.6 and a shadow of
// black at 0.1 (12 blur, 4 down). Fills its parent's bounds; the content goes on top.
Item {
    id: glass

    readonly property real radius: Math.min(width, height) / 2

    SoftShadow {
        anchors.fill: parent
        radius: glass.radius
        blur: 12
        offsetY: 4
        shadowColor: "black"
        shadowOpacity: 0.1
    }
    Rectangle {
        anchors.fill: parent
        radius: glass.radius
        color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.78)
        border.width: 0.5
        border.color: Qt.rgba(AppPalette.hairline.r, AppPalette.hairline.g, AppPalette.hairline.b, 0.6)
    }
}
