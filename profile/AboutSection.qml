// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Version and server, the licences, and "Log out", which only asks the profile for its
// confirmation.
ProfileSection {
    id: about

    required property var screen
    signal licencesOpened()
    signal logOutRequested()

    header: qsTr("About")
    footer: qsTr("VismoQHV \u00B7 made by the VismoQHV team \u00B7 for the campus hack week")

    ProfileRow {
        objectName: "versionRow"
        title: qsTr("Version")
        trailing: about.screen.versionText
    }
    ProfileRow {
        objectName: "serverRow"
        title: qsTr("Server")
        trailing: about.screen.serverHost
    }
    ProfileRow {
        objectName: "licencesRow"
        tappable: true
        chevron: true
        title: qsTr("Open-source licences & credits")
        onClicked: about.licencesOpened()
    }
    ProfileRow {
        objectName: "logOut"
        tappable: true
        symbol: "rectangle.portrait.and.arrow.right"
        symbolColor: AppPalette.accentStrong
        title: qsTr("Log out")
        titleColor: AppPalette.accentStrong
        onClicked: about.logOutRequested()
    }
}
