// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The round guide control: the label centred in a 34-point accent circle with 5 points of
// padding, so the whole 44 x 44 square takes touches. Pressed: 0.97 and 0.08 darker.
T.AbstractButton {
    id: control

    readonly property real pressScale: down ? 0.97 : 1
    readonly property real brightness: down ? -0.08 : 0
    property real shownBrightness: brightness
    Behavior on shownBrightness { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    readonly property color foreground: enabled ? AppPalette.onAccent : AppPalette.textSecondary
    readonly property color fill: enabled ? AppPalette.accent : AppPalette.surfaceMuted

    padding: 5
    implicitWidth: 44
    implicitHeight: 44
    scale: pressScale
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    background: Item {
        Rectangle {
            objectName: "circle"
            x: 5
            y: 5
            width: 34
            height: 34
            radius: 17
            color: KitMath.brightness(control.fill, control.shownBrightness)
        }
    }
}
