// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The translucent rounded card behind the route layer's cards: the surface at high opacity
// standing in for the blur material, a hairline and a soft shadow. Fills its parent.
Item {
    id: glass
    property real radius: 16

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
        color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.92)
        border.width: 0.5
        border.color: Qt.rgba(AppPalette.hairline.r, AppPalette.hairline.g, AppPalette.hairline.b, 0.6)
    }
}
