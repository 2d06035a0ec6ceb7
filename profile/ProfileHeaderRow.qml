// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Who the user is: the avatar, the shown name (or "You"), "@username" and department and
// semester when there are any, and "Edit".
Rectangle {
    id: header

    required property var screen
    signal editRequested()

    width: parent ? parent.width : 358
    implicitHeight: Math.max(avatar.height, texts.implicitHeight) + 12 + 24
    radius: 12
    color: AppPalette.surface

    AvatarView {
        id: avatar
        objectName: "profileAvatar"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 72
        animated: true
        name: header.screen.shownName
        avatar: header.screen.avatar
        photoUrl: header.screen.photoUrl
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: edit.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        ScreenTitle {
            objectName: "profileName"
            width: texts.width
            text: header.screen.title
            maximumLineCount: 2
        }
        Text {
            objectName: "profileUsername"
            visible: text !== ""
            width: texts.width
            text: header.screen.usernameLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        Text {
            objectName: "profileDetail"
            visible: text !== ""
            width: texts.width
            text: header.screen.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
    SecondaryButton {
        id: edit
        objectName: "editProfile"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Edit")
        onClicked: header.editRequested()
    }
}
