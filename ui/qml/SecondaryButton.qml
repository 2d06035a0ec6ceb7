// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The secondary button: `text` in the button font on a soft accent capsule, 16 / 10 padding,
// 0.97 and 0.04 darker while pressed (ease-out 0.1 s). Same in every theme. `fullWidth` takes
// the parent's width; there a label longer than the width wraps rather than run off.
T.AbstractButton {
    id: control

    property bool fullWidth: false

    readonly property real pressScale: down ? 0.97 : 1
    readonly property real brightness: down ? -0.04 : 0
    property real shownBrightness: brightness
    Behavior on shownBrightness { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    // Disabled still reads: the secondary text colour, not the faint tertiary one.
    readonly property color foreground: enabled ? AppPalette.accentStrong : AppPalette.textSecondary
    readonly property color fill: enabled ? AppPalette.accentSoft : AppPalette.surfaceMuted

    font: AppFonts.buttonLabel
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    width: fullWidth && parent ? parent.width : implicitWidth

    scale: pressScale
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    contentItem: Text {
        text: control.text
        font: control.font
        color: KitMath.brightness(control.foreground, control.shownBrightness)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
    background: Rectangle {
        objectName: "fill"
        radius: Math.min(height / 2, 22)
        color: KitMath.brightness(control.fill, control.shownBrightness)
    }
}
