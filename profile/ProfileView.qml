// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The profile sheet's content until the profile screens exist: the signed-in user's avatar
// and name, and "Log out", which the shell turns into a full sign-out.
Item {
    id: profile
    objectName: "profileView"

    property string name
    // The user's avatar record as JSON, or null.
    property var avatar: null
    signal logOutRequested()

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        AvatarView {
            objectName: "profileAvatar"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 72
            animated: true
            name: profile.name
            avatar: profile.avatar
        }
        ScreenTitle {
            objectName: "profileName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: profile.name
            textFormat: Text.PlainText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Profile settings are not on screen yet.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
        SecondaryButton {
            objectName: "logOut"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Log out")
            onClicked: profile.logOutRequested()
        }
    }
}
