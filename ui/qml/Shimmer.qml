// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The glint over placeholders: a band 0.6 W wide (clear, white at 0.45, clear) that sweeps
// from -1.6 W to +1.6 W every 1.3 s, linearly and for ever, clipped to this item's rectangle.
// Lay it over the placeholder (anchors.fill). Takes no touches; ignores Reduce Motion.
Item {
    id: shimmer

    property real phase: -1

    clip: true
    enabled: false

    Rectangle {
        objectName: "band"
        x: shimmer.phase * shimmer.width * 1.6
        width: shimmer.width * 0.6
        height: shimmer.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.45) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
    NumberAnimation on phase {
        from: -1
        to: 1
        duration: 1300
        loops: Animation.Infinite
        running: shimmer.visible
    }
}
