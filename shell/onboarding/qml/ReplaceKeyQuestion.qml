// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Onboarding

// The question after a password sign-in whose password does not open the sharing key on the
// server: replace the key (locations shared with the old one become unreadable) or keep it.
Column {
    id: question
    objectName: "replaceKeyQuestion"

    required property OnboardingModel model

    spacing: 14

    BrandTitle {
        width: question.width
        text: qsTr("Replace your sharing key?")
    }
    Text {
        width: question.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("Your password doesn't unlock the key that protects your shared locations: it was set up with another password or a passphrase. A new key means locations shared with the old one can't be read any more.")
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    PrimaryButton {
        objectName: "replaceKey"
        fullWidth: true
        text: qsTr("Replace my key")
        Accessible.name: text
        onClicked: question.model.replaceKey()
    }
    SecondaryButton {
        objectName: "keepKey"
        fullWidth: true
        text: qsTr("Keep my old key")
        Accessible.name: text
        onClicked: question.model.keepOldKey()
    }
}
