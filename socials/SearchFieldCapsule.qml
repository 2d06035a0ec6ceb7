// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A text field on a capsule in the field fill with a symbol before it (the add-a-friend page's
// username and e-mail fields): 12 / 10 padding, 8 between symbol and text. `text` follows the
// typing; `submitted` on Return.
Rectangle {
    id: capsule

    property string symbol
    property string placeholder
    property alias text: input.text
    property alias input: input
    signal submitted()

    implicitHeight: Math.max(input.implicitHeight, 20) + 20
    radius: height / 2
    color: AppPalette.surfaceSunken

    AppIcon {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: capsule.symbol
        size: 17
        color: AppPalette.textTertiary
    }
    TextInput {
        id: input
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        font: AppFonts.body
        color: AppPalette.textPrimary
        selectByMouse: true
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: capsule.placeholder
        onAccepted: capsule.submitted()
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: capsule.placeholder
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: input.font
            color: AppPalette.textTertiary
        }
    }
}
