// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The sharing switchboard: the switch, background sharing (information or the permission
// request), the way to Socials, "Vanish now" (which only asks the profile for its
// confirmation) and the sharing service's error.
ProfileSection {
    id: privacy

    required property var screen
    signal vanishRequested()

    header: qsTr("Privacy")
    footer: qsTr("Positions are end-to-end encrypted on this phone; the server only relays ciphertext.")

    ProfileToggleRow {
        objectName: "shareSwitch"
        symbol: "location.fill"
        title: qsTr("Share my location")
        subtitle: privacy.screen.sharingEnabled ? qsTr("Only with the friends and groups you switched on in Socials")
                                                : qsTr("Off \u2014 nobody sees you")
        on: privacy.screen.sharingEnabled
        onFlipped: wanted => privacy.screen.sharingEnabled = wanted
    }
    ProfileRow {
        objectName: "backgroundInfo"
        visible: privacy.screen.backgroundInfo !== ""
        height: visible ? implicitHeight : 0
        symbol: "location.circle.fill"
        title: privacy.screen.backgroundInfo
        titleColor: AppPalette.textSecondary
    }
    ProfileRow {
        objectName: "backgroundRequest"
        visible: privacy.screen.asksForBackground
        height: visible ? implicitHeight : 0
        tappable: true
        symbol: "location.circle"
        title: qsTr("Keep sharing in the background on campus")
        subtitle: qsTr("Choose \"Always\" so friends still see you on campus when the app is closed. Off campus, nothing runs.")
        onClicked: privacy.screen.requestBackgroundSharing()
    }
    ProfileRow {
        objectName: "chooseWhoSeesMe"
        visible: privacy.screen.sharingEnabled
        height: visible ? implicitHeight : 0
        tappable: true
        symbol: "person.2.fill"
        title: qsTr("Choose who sees me")
        subtitle: qsTr("Per friend on Socials \u2192 Friends, per group in the group's editor.")
        onClicked: privacy.screen.chooseWhoSeesMe()
    }
    ProfileRow {
        objectName: "vanishNow"
        tappable: true
        symbol: "eye.slash.fill"
        symbolColor: AppPalette.accentStrong
        title: qsTr("Vanish now")
        titleColor: AppPalette.accentStrong
        onClicked: privacy.vanishRequested()
    }
    Text {
        objectName: "sharingError"
        visible: text !== ""
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        bottomPadding: 12
        text: privacy.screen.sharingError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.danger
    }
}
