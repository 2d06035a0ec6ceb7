// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The primary button: a filled accent capsule whose label is `text` in the button font,
// 20 / 13 padding, shrinking to 0.97 and 0.06 darker while pressed. In the parchment theme a
// stamp: book serif 18, corner radius 8, an inner rule and a hard shadow 2 down; pressed, it
// sinks 2 points into the shadow instead of shrinking. `fullWidth` takes the parent's width.
T.AbstractButton {
    id: control

    property bool fullWidth: false
    readonly property bool parchment: AppPalette.parchment

    readonly property real pressScale: parchment ? 1 : (down ? 0.97 : 1)
    readonly property real pressOffset: parchment && down ? 2 : 0
    readonly property real brightness: down ? -0.06 : 0
    property real shownBrightness: brightness
    Behavior on shownBrightness { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    readonly property color foreground: enabled ? AppPalette.onAccent : AppPalette.textTertiary
    readonly property color fill: enabled ? AppPalette.accent : AppPalette.surfaceMuted

    font: parchment ? AppFonts.scaled(AppFonts.serifFamily, 18, Font.Normal) : AppFonts.buttonLabel
    leftPadding: 20
    rightPadding: 20
    topPadding: parchment ? 11 : 13
    bottomPadding: parchment ? 11 : 13
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    width: fullWidth && parent ? parent.width : implicitWidth

    scale: pressScale
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
    transform: Translate {
        y: control.pressOffset
        Behavior on y { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: KitMath.brightness(control.foreground, control.shownBrightness)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        // The hard shadow belongs to the shape: fully clear outside the parchment theme.
        Rectangle {
            objectName: "hardShadow"
            width: parent.width
            height: parent.height
            y: 2
            radius: control.parchment ? 8 : height / 2
            color: "black"
            opacity: control.parchment && !control.down ? 0.18 : 0
        }
        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            radius: control.parchment ? 8 : height / 2
            color: KitMath.brightness(control.fill, control.shownBrightness)
        }
        Rectangle {
            objectName: "innerRule"
            anchors.fill: parent
            anchors.margins: 3
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(AppPalette.onAccent.r, AppPalette.onAccent.g,
                                  AppPalette.onAccent.b, control.parchment ? 0.35 : 0)
        }
    }
}
