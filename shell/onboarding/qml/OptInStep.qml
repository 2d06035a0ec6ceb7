// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Onboarding

// The opt-in step: location sharing with friends (off) and notifications (on). The choices
// stay here until "Continue" applies them.
Column {
    id: step

    required property OnboardingModel model

    spacing: 18

    BrandTitle {
        width: step.width
        text: qsTr("Two quick choices")
    }
    Text {
        width: step.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("You can change both any time in Profile.")
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    OptInCard {
        objectName: "shareCard"
        width: step.width
        symbol: "location.fill"
        title: qsTr("Share my location with friends")
        caption: qsTr("Off by default. When on, only friends or groups you pick can see you \u2014 end-to-end encrypted, the server can't read it. There's always a \"Vanish now\" switch.")
        checked: step.model.shareWithFriends
        onToggled: on => step.model.shareWithFriends = on
    }
    OptInCard {
        objectName: "notificationsCard"
        width: step.width
        symbol: "bell.fill"
        title: qsTr("Notifications")
        caption: qsTr("Only when a friend who shares with you arrives on campus.")
        checked: step.model.notifications
        onToggled: on => step.model.notifications = on
    }
    Row {
        width: step.width
        spacing: 6
        AppIcon {
            name: "info.circle"
            size: 13
            color: AppPalette.textSecondary
        }
        Text {
            width: parent.width - 20
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("We'll also ask for location and Bluetooth so the map can show which room and floor you're on.")
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
