// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// The socials tab: one lunch session model for the tab's life, shown by its phase: the socials
// list (a fresh one each time the phase returns to the start), the swipe deck or the round's
// result. Over the whole window, the add-a-friend sheet with its scanner, and the app's own
// share sheet where the system has none. `avatarView` draws the people (the kit's initials
// circle when none is given); `weekHoursBars` is the friend page's week chart (inputs `days`,
// `title`, `model`; a plain stand-in when none is given).
Item {
    id: socials
    objectName: "socialsView"
    property Component avatarView: null
    property Component weekHoursBars: null
    /// The group page's streak row (inputs `streakDays`, `text`, `days`); none: a plain line.
    property Component campusStreakRow: null
    /// A group's page for the list's stack: push it with `groupId`.
    readonly property Component groupPage: groupPageComponent
    Component {
        id: groupPageComponent
        GroupDetailView {
            screen: socialsScreen
            lunch: lunchSession
            avatarView: socials.avatarView
            weekHoursBars: socials.weekHoursBars
            campusStreakRow: socials.campusStreakRow
        }
    }

    SocialsScreen {
        id: socialsScreen
        objectName: "socialsScreen"
    }
    readonly property alias screen: socialsScreen

    FoodSessionModel {
        id: lunchSession
        objectName: "lunchModel"
    }
    LunchGroupChoices {
        id: lunchChoices
        objectName: "lunchChoices"
        model: lunchSession
    }
    readonly property alias lunch: lunchSession

    Loader {
        objectName: "socialsListLoader"
        anchors.fill: parent
        active: lunchChoices.phase === "groups"
        sourceComponent: SocialsGroupListView {
            screen: socialsScreen
            lunch: lunchSession
            choices: lunchChoices
            avatarView: socials.avatarView
            weekHoursBars: socials.weekHoursBars
        }
        // Each new list starts without a sheet.
        onActiveChanged: if (active) socialsScreen.showAddFriend = false
    }

    Loader {
        objectName: "lunchDeckLoader"
        anchors.fill: parent
        active: lunchChoices.phase === "swiping"
        sourceComponent: FoodSwipeDeckView {
            model: lunchSession
        }
    }

    Loader {
        objectName: "lunchResultLoader"
        anchors.fill: parent
        active: lunchChoices.phase === "recommendation"
        sourceComponent: FoodRecommendationView {
            model: lunchSession
            avatarView: socials.avatarView
        }
    }

    AddFriendSheet {
        screen: socialsScreen
        avatarView: socials.avatarView
        coverParent: socials.Window.window ? socials.Window.window.contentItem : socials
        active: socials.visible
    }

    LinkShareSheet {
        sheet: socialsScreen.shareSheet
        active: socials.visible
    }
}
