// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The university portal's sign-in sheet until the portal page can be shown: the inline title
// "QHV sign-in", "Cancel" where a sheet's cancellation goes, and a note in place of the page.
// `url` is the page the sheet will load; "Cancel" asks the owner to close the sheet.
Item {
    id: sheet
    objectName: "ssoLoginSheet"

    property url url
    signal cancelled()

    Item {
        id: bar
        width: parent.width
        height: 52

        Text {
            anchors.centerIn: parent
            text: qsTr("QHV sign-in")
            textFormat: Text.PlainText
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SecondaryButton {
            objectName: "ssoCancel"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: sheet.cancelled()
        }
    }
    ThemedDivider {
        anchors.top: bar.bottom
        width: parent.width
    }
    Text {
        anchors.top: bar.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("The QHV portal's sign-in page is not available in the app yet. Sign in with your username and password instead.")
        color: AppPalette.textSecondary
        font: AppFonts.subheadline
    }
}
