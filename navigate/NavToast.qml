// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The short notice over the map: on-accent text on an accent capsule with a soft shadow
// (#141C20 at 0.16, 12 blur, 6 down); long texts wrap, centred. It takes no touches.
Rectangle {
    id: toast

    property string text

    // A long text wraps at the width the screen leaves, and the capsule follows the wrapped lines.
    implicitWidth: label.width + 36
    implicitHeight: label.implicitHeight + 24
    radius: height / 2
    color: AppPalette.accent
    enabled: false
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.description: qsTr("Notice")

    SoftShadow {
        z: -1
        anchors.fill: parent
        radius: toast.radius
        blur: 12
        offsetY: 6
        shadowColor: "#141C20"
        shadowOpacity: 0.16
    }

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
