// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The rubber stamp: `text` in a heavy rounded 34-point face in `color`, padded 12 / 4, inside a
// 4-point border of the same colour (radius 12) on the card colour at 0.6.
Rectangle {
    id: stamp
    property string text
    property color stampColor: AppPalette.success

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 8
    radius: 12
    color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.6)
    border.width: 4
    border.color: stampColor
    Accessible.ignored: true

    Text {
        id: label
        anchors.centerIn: parent
        text: stamp.text
        textFormat: Text.PlainText
        font.family: AppFonts.displayFamily
        font.pixelSize: 34
        font.weight: Font.Black
        color: stamp.stampColor
    }
}
