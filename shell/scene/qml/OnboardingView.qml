// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Stands in for the onboarding flow until sign-in on screen exists: the brand and a note that
// `make run` signs the demo user in.
Item {
    id: onboarding
    objectName: "onboarding"

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16

        LogoLockup {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Sign-in is not available in the app yet. Start it with make run to sign in as the demo user.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
    }
}
