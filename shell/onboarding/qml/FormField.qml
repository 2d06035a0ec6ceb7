// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A one-line entry of the sign-in screens: headline text on a card-coloured capsule with a soft
// shadow (or, with `capsule` off, on a 12-point rounded rectangle), the placeholder in tertiary
// ink while empty. `secret` hides what is typed. Its accessible name is the placeholder.
T.TextField {
    id: field

    property bool secret: false
    property bool capsule: true

    echoMode: secret ? TextInput.Password : TextInput.Normal
    passwordCharacter: "\u2022"
    inputMethodHints: secret ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                             : Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLowercase
    font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
    color: AppPalette.textPrimary
    selectionColor: AppPalette.accentSoft
    selectedTextColor: AppPalette.textPrimary
    selectByMouse: true
    leftPadding: capsule ? 16 : 12
    rightPadding: capsule ? 16 : 12
    topPadding: capsule ? 14 : 12
    bottomPadding: capsule ? 14 : 12
    implicitWidth: 320
    implicitHeight: contentHeight + topPadding + bottomPadding
    verticalAlignment: TextInput.AlignVCenter

    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText

    Text {
        objectName: "placeholder"
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        verticalAlignment: Text.AlignVCenter
        visible: field.length === 0 && field.preeditText === ""
        text: field.placeholderText
        textFormat: Text.PlainText
        font: field.font
        color: AppPalette.textTertiary
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: field.capsule ? height / 2 : 12
            blur: 5
            offsetY: 2
            shadowColor: Qt.rgba(20 / 255, 28 / 255, 32 / 255, 1)
            shadowOpacity: field.capsule ? 0.14 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: field.capsule ? height / 2 : 12
            color: field.capsule ? AppPalette.surface : AppPalette.surfaceSunken
            border.width: field.activeFocus ? 1 : 0
            border.color: AppPalette.accent
        }
    }
}
