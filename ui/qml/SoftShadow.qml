// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A soft drop shadow under a rounded shape, drawn as four stacked translucent layers (no shader,
// so it renders the same on every scene graph back end). Place it first, filling the shape's
// bounds; `blur` is the spread in points, `offsetY` the drop.
Item {
    id: shadow

    property real radius: 0
    property real blur: 5
    property real offsetX: 0
    property real offsetY: 2
    property color shadowColor: AppPalette.shadow
    property real shadowOpacity: 0.14

    visible: shadowOpacity > 0
    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / 4
            x: shadow.offsetX - spread / 2
            y: shadow.offsetY - spread / 2
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.radius + spread / 2
            color: Qt.rgba(shadow.shadowColor.r, shadow.shadowColor.g, shadow.shadowColor.b,
                           shadow.shadowOpacity / 4)
        }
    }
}
