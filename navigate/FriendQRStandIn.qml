// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// What the invite sheet shows until the app hands in its QR sheet: the invite link as text
// (or that it is being made) and the user name.
Column {
    id: standIn

    property string inviteURL
    property string username

    spacing: 12
    padding: 24

    ScreenTitle {
        width: standIn.width - 48
        text: qsTr("Add me as a friend")
    }
    Text {
        objectName: "inviteLink"
        width: standIn.width - 48
        text: standIn.inviteURL !== "" ? standIn.inviteURL : qsTr("Making your invite link…")
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        font: AppFonts.body
        color: AppPalette.textPrimary
    }
    Text {
        width: standIn.width - 48
        visible: standIn.username !== ""
        text: "@" + standIn.username
        textFormat: Text.PlainText
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
}
