// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Profile

// The signed-in user's profile, shown in the header's sheet: who the user is, the sharing
// switchboard, the food preferences, the route and app settings, the way into improving
// accuracy, and about with the licences and log-out. It owns the edit sheet and the two confirmations; the sections
// only ask for them. The licences and the accuracy screen are pushed on its own stack.
// `dismissRequested` asks the owner to close the sheet ("Done", log-out, the way to Socials).
Item {
    id: profile
    objectName: "profileView"

    // The sheet is up: each time it comes up the profile is loaded again and the screen
    // starts from its list with nothing asked.
    property bool shown: true
    property bool showEdit: false
    property bool confirmLogout: false
    property bool confirmVanish: false
    signal dismissRequested()

    onShownChanged: {
        if (shown)
            return
        showEdit = false
        confirmLogout = false
        confirmVanish = false
        stack.pop(null, C.StackView.Immediate)
    }

    ProfileScreen {
        id: profileScreen
        showing: profile.shown
        onDismissRequested: profile.dismissRequested()
    }

    AppBackground {
        anchors.fill: parent
    }

    Item {
        id: bar
        width: parent.width
        height: 52
        Text {
            id: back
            objectName: "backButton"
            visible: stack.depth > 1
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2039 " + qsTr("Profile")
            textFormat: Text.PlainText
            font: AppFonts.body
            color: AppPalette.accentStrong
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back to Profile")
            TapHandler {
                onTapped: stack.pop()
            }
        }
        Text {
            objectName: "barTitle"
            anchors.centerIn: parent
            text: stack.currentItem && stack.currentItem.title !== undefined ? stack.currentItem.title : ""
            textFormat: Text.PlainText
            font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "doneButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Done")
            textFormat: Text.PlainText
            font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
            color: AppPalette.accentStrong
            Accessible.role: Accessible.Button
            Accessible.name: text
            TapHandler {
                onTapped: profile.dismissRequested()
            }
        }
    }

    C.StackView {
        id: stack
        objectName: "profileStack"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        initialItem: listPage
    }

    Component {
        id: listPage
        Flickable {
            objectName: "profileList"
            readonly property string title: qsTr("Profile")
            contentWidth: width
            contentHeight: sections.height + 40
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: sections
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 24

                ProfileHeaderRow {
                    screen: profileScreen
                    onEditRequested: {
                        profileScreen.editor.load()
                        profile.showEdit = true
                    }
                }
                StatsSection {
                    stats: profileScreen.stats
                }
                ContributionStatsSection {
                    model: profileScreen.contributions
                }
                PrivacySection {
                    screen: profileScreen
                    onVanishRequested: profile.confirmVanish = true
                }
                Loader {
                    objectName: "foodSection"
                    width: parent.width
                    active: profileScreen.food !== null
                    visible: active
                    sourceComponent: FoodPrefsSection {
                        model: profileScreen.food
                    }
                }
                RoutesSection {
                    model: profileScreen.routes
                }
                SettingsSection {
                    model: profileScreen.routes
                }
                ImproveAccuracyRow {
                    onOpened: stack.push(improvePage)
                }
                AboutSection {
                    objectName: "aboutSection"
                    screen: profileScreen
                    onLicencesOpened: stack.push(licencesPage)
                    onLogOutRequested: profile.confirmLogout = true
                }
            }
        }
    }

    Component {
        id: licencesPage
        LicensesView {
            objectName: "licencesView"
            readonly property string title: qsTr("Licences")
            items: profileScreen.licences
        }
    }

    Component {
        id: improvePage
        // Until the contribution screens hand in their entry screen: its title.
        Column {
            objectName: "improveAccuracyEntry"
            readonly property string title: qsTr("Improve accuracy")
            spacing: 12
            padding: 24
            ScreenTitle {
                text: qsTr("Improve accuracy")
            }
        }
    }

    PresentedSheet {
        id: editSheet
        objectName: "editSheet"
        open: profile.showEdit
        cornerRadius: 20
        onDismissRequested: profile.showEdit = false
        FoldOut {
            anchors.fill: parent
            marauder: ThemeStore.marauder
            unfolded: false
            Loader {
                anchors.fill: parent
                active: profileScreen.editor !== null
                sourceComponent: EditProfileView {
                    model: profileScreen.editor
                    onCloseRequested: profile.showEdit = false
                }
            }
        }
    }

    ConfirmationDialog {
        objectName: "logOutDialog"
        open: profile.confirmLogout
        title: qsTr("Log out?")
        message: profile.confirmLogout ? profileScreen.logOutMessage() : ""
        confirmText: qsTr("Log out")
        onConfirmed: {
            profile.confirmLogout = false
            profileScreen.logOut()
        }
        onCancelled: profile.confirmLogout = false
    }

    ConfirmationDialog {
        objectName: "vanishDialog"
        open: profile.confirmVanish
        title: qsTr("Vanish now?")
        message: qsTr("Nobody will see your location until you turn sharing on again. Your per-friend and per-group choices are kept.")
        confirmText: qsTr("Stop sharing with everyone")
        onConfirmed: {
            profile.confirmVanish = false
            profileScreen.vanish()
        }
        onCancelled: profile.confirmVanish = false
    }
}
