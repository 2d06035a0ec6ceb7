// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Onboarding

// The sharing-key unlock screen after a portal sign-in: the account password or the Vismo
// passphrase unlocks the key the server holds, makes a first one (typed twice, 8 characters or
// more) or replaces one whose passphrase is lost. "Not now" ends the screen at once; the model
// ends it only once, however a running submission turns out.
Item {
    id: view
    objectName: "unlockView"

    required property SSOPassphraseModel model

    Column {
        x: 16
        y: 16
        width: view.width - 32
        spacing: 14

        BrandTitle {
            width: parent.width
            text: view.model.title
        }
        Text {
            objectName: "explanation"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: view.model.explanation
            font: AppFonts.subheadline
            color: AppPalette.textSecondary
        }
        FormField {
            objectName: "passField"
            width: parent.width
            capsule: false
            secret: true
            placeholderText: view.model.placeholder
            text: view.model.pass
            onTextEdited: view.model.pass = text
        }
        FormField {
            objectName: "repeatField"
            visible: view.model.showsRepeat
            width: parent.width
            capsule: false
            secret: true
            placeholderText: qsTr("Repeat passphrase")
            text: view.model.pass2
            onTextEdited: view.model.pass2 = text
        }
        ErrorPill {
            objectName: "unlockError"
            visible: view.model.error !== ""
            width: parent.width
            message: view.model.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: message
        }
        BusyButton {
            objectName: "unlockMain"
            text: view.model.mainButtonText
            busy: view.model.busy
            enabled: view.model.canSubmit && !view.model.busy
            onClicked: view.model.submitPass()
        }
        SecondaryButton {
            objectName: "replaceToggle"
            // The long "Forgot the passphrase? …" wraps inside the screen's width.
            fullWidth: true
            visible: view.model.showsReplaceToggle
            text: view.model.replaceToggleText
            Accessible.name: text
            onClicked: view.model.toggleReplace()
        }
        SecondaryButton {
            objectName: "notNow"
            text: qsTr("Not now")
            Accessible.name: text
            onClicked: view.model.notNow()
        }
    }
}
