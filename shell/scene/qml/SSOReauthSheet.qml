// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell

// Stands in for the portal re-authentication sheet until portal sign-in exists: it says the
// session has to be renewed and offers "Later" (closes the sheet) and "Log out".
Item {
    id: reauth

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Your university session has ended.")
            color: AppPalette.textPrimary
            font: AppFonts.screenTitle
            Accessible.role: Accessible.Heading
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Portal sign-in is not available in the app yet.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
        SecondaryButton {
            width: parent.width
            text: qsTr("Later")
            onClicked: ShellApp.needsSSOReauth = false
        }
        SecondaryButton {
            width: parent.width
            text: qsTr("Log out")
            onClicked: ShellApp.signOut(true)
        }
    }
}
