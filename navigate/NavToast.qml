// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The short notice over the map: on-accent text on an accent capsule. It takes no touches.
Rectangle {
    id: toast

    property string text

    implicitWidth: label.implicitWidth + 36
    implicitHeight: label.implicitHeight + 24
    radius: height / 2
    color: AppPalette.accent
    enabled: false
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.description: qsTr("Notice")

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.parent ? toast.parent.width - 84 : implicitWidth)
        text: toast.text
        textFormat: Text.PlainText
        font.family: AppFonts.subheadline.family
        font.pixelSize: AppFonts.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.onAccent
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
