// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A question the user answers before something happens (accepting an invite, a deletion): a
// sheet from the bottom, as tall as its content, with a title, a message, a confirming primary
// button and a cancelling secondary one. Dismissing the sheet (a tap on the backdrop, a drag
// down, Escape) counts as cancelling: nothing happens without the confirming button.
//
// The owner decides whether it is shown: bind `open` to its state and close it there when
// `confirmed` or `cancelled` comes. `confirmEnabled` off (an answer still being prepared)
// leaves only cancelling.
PresentedSheet {
    id: dialog

    property string title
    property string message
    property string confirmText: qsTr("Confirm")
    property string cancelText: qsTr("Cancel")
    property bool confirmEnabled: true

    signal confirmed()
    signal cancelled()

    // The content's height plus room below for the home indicator, as a fraction of the
    // height a detent may take.
    readonly property real contentHeight: question.implicitHeight + question.y + 28
    detents: [Math.min(1, contentHeight / Math.max(1, height - topInset))]

    onDismissRequested: cancelled()

    Column {
        id: question
        objectName: "confirmationContent"
        x: 20
        y: 8
        width: parent.width - 40
        spacing: 12

        Text {
            objectName: "confirmationTitle"
            width: question.width
            text: dialog.title
            // The parchment look titles in its book face, a little larger as that face runs small.
            font: AppPalette.parchment ? AppFonts.scaled(AppFonts.serifFamily, 23, Font.DemiBold)
                                       : AppFonts.scaled(AppFonts.textFamily, 20, Font.Bold)
            color: AppPalette.textPrimary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "confirmationMessage"
            width: question.width
            visible: text !== ""
            text: dialog.message
            font: AppFonts.subheadline
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.name: text
        }
        Item {
            width: 1
            height: 4
        }
        PrimaryButton {
            objectName: "confirmButton"
            fullWidth: true
            text: dialog.confirmText
            enabled: dialog.confirmEnabled
            Accessible.name: text
            onClicked: dialog.confirmed()
        }
        SecondaryButton {
            objectName: "cancelButton"
            fullWidth: true
            text: dialog.cancelText
            Accessible.name: text
            onClicked: dialog.cancelled()
        }
    }
}
