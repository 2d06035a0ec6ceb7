// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Onboarding

// The sign-in step: "Log in", the user name (cleaned as it is typed: lower case, letters,
// digits, dot, dash, underscore, at most 24) and the password, whose return key signs in.
// The user-name field takes the keyboard when the step shows.
Column {
    id: step

    required property OnboardingModel model

    spacing: 18

    BrandTitle {
        width: step.width
        text: qsTr("Log in")
    }
    Text {
        width: step.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("Use the account you got from the team.")
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    Column {
        width: step.width
        spacing: 12

        FormField {
            id: usernameField
            objectName: "usernameField"
            width: parent.width
            placeholderText: qsTr("username")
            // The model keeps the cleaned name; the field shows it back at once.
            text: step.model.username
            onTextEdited: step.model.username = text
            KeyNavigation.tab: passwordField
            onAccepted: passwordField.forceActiveFocus()
        }
        Text {
            x: 16
            width: parent.width - 32
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("2-24 characters: lowercase letters, numbers, dot, dash or underscore.")
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        FormField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            secret: true
            placeholderText: qsTr("password")
            text: step.model.password
            onTextEdited: step.model.password = text
            onAccepted: step.model.submitPassword()
        }
    }

    Component.onCompleted: usernameField.forceActiveFocus()
}
