// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.SignIn

// The sheet over the app when the portal's session has expired: the inline title "Sign in
// again" with "Later" where a sheet's cancellation goes and "Log out" where a destructive
// action goes, the text of a failed attempt in an error pill, and the portal's page. A
// session from the page renews the sign-in in place; the owner closes the sheet when the app
// model's flag drops.
Item {
    id: reauth
    objectName: "ssoReauthSheet"

    readonly property SSOReauthModel model: PortalScreens.reauth(reauth)
    readonly property alias loginSheet: login

    Item {
        id: bar
        width: parent.width
        height: 52

        SecondaryButton {
            objectName: "reauthLater"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Later")
            Accessible.name: text
            onClicked: reauth.model.later()
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Sign in again")
            textFormat: Text.PlainText
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SecondaryButton {
            objectName: "reauthLogOut"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Log out")
            Accessible.name: text
            onClicked: reauth.model.logOut()
        }
    }
    ThemedDivider {
        id: divider
        anchors.top: bar.bottom
        width: parent.width
    }
    ErrorPill {
        id: pill
        objectName: "reauthError"
        visible: reauth.model.failed !== ""
        message: reauth.model.failed
        anchors.top: divider.bottom
        anchors.topMargin: visible ? 12 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 24)
        height: visible ? implicitHeight : 0
    }
    SSOLoginSheet {
        id: login
        showsBar: false
        anchors.top: pill.bottom
        anchors.topMargin: pill.visible ? 12 : 0
        anchors.bottom: parent.bottom
        width: parent.width
        url: PortalScreens.portalUrl
        providerOrigins: PortalScreens.providerOrigins
        onSessionDelivered: coordinator => reauth.model.sessionDelivered(coordinator)
        onFailed: detail => reauth.model.pageFailed(detail)
    }
}
