// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A red wax seal `size` across with a short inscription: twelve drips around a 0.84 body, a
// dark ring 0.62 across, `text` in the serif italic (0.2 size, #F8EFD8, shrinking to half to fit
// 0.56 size), the whole turned -12° over a small shadow.
Item {
    id: seal

    property string text
    property real size: 64

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    rotation: -12
    Accessible.role: Accessible.Graphic
    Accessible.name: text

    SoftShadow {
        x: (seal.size - 0.84 * seal.size) / 2
        y: x
        width: 0.84 * seal.size
        height: width
        radius: width / 2
        blur: 2
        offsetY: 1
        shadowColor: "black"
        shadowOpacity: 0.25
    }
    Repeater {
        model: 12
        Item {
            required property int index
            anchors.fill: parent
            rotation: index * 30
            Rectangle {
                width: 0.32 * seal.size
                height: width
                radius: width / 2
                x: (seal.size - width) / 2
                y: (seal.size - height) / 2 - 0.36 * seal.size
                color: AppPalette.danger
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 0.84 * seal.size
        height: width
        radius: width / 2
        color: AppPalette.danger
    }
    Rectangle {
        anchors.centerIn: parent
        width: 0.62 * seal.size
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 0.04 * seal.size
        border.color: Qt.rgba(0, 0, 0, 0.18)
    }
    Text {
        objectName: "inscription"
        anchors.centerIn: parent
        width: 0.56 * seal.size
        height: 0.4 * seal.size
        text: seal.text
        font.family: AppFonts.serifFamily
        font.italic: true
        font.pixelSize: Math.max(1, 0.2 * seal.size * AppFonts.textScale)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.max(1, 0.1 * seal.size * AppFonts.textScale)
        color: "#F8EFD8"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
    }
}
