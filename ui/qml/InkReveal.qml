// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui

// The theme-switch transition: while `active`, the content shows through a soft-edged circle
// centred at `origin` (fractions of the size) of diameter 2 R p + 1, R = 1.1 x the diagonal,
// fully opaque inside half its radius and fading to nothing at its edge. The reveal replays
// (p 0.02 → 1, ease-out 1.6 s) when the item appears with `active` and on every later change of
// `trigger`. Inactive: nothing is hidden and nothing animates. Once the opaque core covers the
// whole item (at the end of a reveal from the centre) no mask is drawn, so the content is not
// rendered through a layer while it stays. The mask needs a shader; on the software back end
// the content simply shows.
Item {
    id: reveal

    property bool active: false
    property point origin: Qt.point(0.5, 0.5)
    property int trigger: 0
    property real progress: 1
    default property alias content: holder.data
    readonly property real maskDiameter: KitMath.inkRevealDiameter(width, height, progress)
    readonly property real maskEndRadius: KitMath.inkRevealEndRadius(width, height, progress)
    // The farthest corner from the origin lies within the circle's opaque half.
    readonly property bool covered: {
        const dx = Math.max(origin.x, 1 - origin.x) * width;
        const dy = Math.max(origin.y, 1 - origin.y) * height;
        return Math.sqrt(dx * dx + dy * dy) <= maskEndRadius / 2;
    }
    readonly property bool masking: active && !covered && GraphicsInfo.api !== GraphicsInfo.Software

    function replay() {
        sweep.stop();
        if (active) {
            progress = 0.02;
            sweep.start();
        } else {
            progress = 1;
        }
    }

    Component.onCompleted: replay()
    onTriggerChanged: replay()

    NumberAnimation {
        id: sweep
        objectName: "inkSweep"
        target: reveal
        property: "progress"
        to: 1
        duration: 1600
        easing.type: Easing.OutQuad
    }

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: reveal.masking
        layer.effect: GE.OpacityMask { maskSource: mask }
    }
    Item {
        id: mask
        anchors.fill: parent
        visible: false
        layer.enabled: true
        Shape {
            readonly property real d: reveal.maskDiameter
            x: reveal.width * reveal.origin.x - d / 2
            y: reveal.height * reveal.origin.y - d / 2
            width: d
            height: d
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: reveal.maskDiameter / 2
                    centerY: reveal.maskDiameter / 2
                    focalX: centerX
                    focalY: centerY
                    centerRadius: reveal.maskEndRadius
                    GradientStop { position: 0; color: "black" }
                    GradientStop { position: 0.5; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathAngleArc {
                    centerX: reveal.maskDiameter / 2
                    centerY: reveal.maskDiameter / 2
                    radiusX: reveal.maskDiameter / 2
                    radiusY: reveal.maskDiameter / 2
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
    }
}
