// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui

// The plain press style: the label as given, scaled to 0.97 about its centre and 0.06 darker
// while pressed, both eased out over 0.1 s. Put the label in `contentItem`.
T.AbstractButton {
    id: control

    // Target values of the press; `shownBrightness` follows with the animation.
    readonly property real pressScale: down ? 0.97 : 1
    readonly property real brightness: down ? -0.06 : 0
    property real shownBrightness: brightness
    Behavior on shownBrightness { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    scale: pressScale
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    // The brightness change needs a shader; the software back end shows the scale only.
    layer.enabled: shownBrightness !== 0 && GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: GE.BrightnessContrast { brightness: control.shownBrightness }
}
