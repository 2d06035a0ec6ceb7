// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell
import Quorvane.Profile

// The brand lockup and the profile button (the signed-in user's avatar); the button opens the
// profile sheet with a light haptic.
Item {
    id: header

    implicitHeight: row.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        color: AppPalette.background
        opacity: 0.001
    }

    LogoLockup {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter

        PressableButton {
            id: profileButton
            objectName: "profileButton"
            Accessible.name: qsTr("Profile")
            Accessible.role: Accessible.Button
            onClicked: {
                KitHaptics.lightImpact();
                if (!ShellApp.showProfile)
                    ShellApp.showProfile = true;
            }
            contentItem: Item {
                implicitWidth: 44
                implicitHeight: 44
                SoftShadow {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    blur: 5
                    offsetY: 2
                    shadowColor: Qt.rgba(20 / 255, 28 / 255, 32 / 255, 1)
                    shadowOpacity: 0.14
                }
                AvatarView {
                    objectName: "avatar"
                    anchors.centerIn: parent
                    size: 36
                    name: ShellApp.headerName
                    avatar: ShellApp.avatar
                    Accessible.ignored: true
                }
            }
        }
    }
}
