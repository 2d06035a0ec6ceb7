// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// The socials tab: one lunch session model for the tab's life, shown by its phase in place of
// the whole stack: the socials list (a fresh one each time the phase returns to the start), the
// swipe deck or the round's result, each springing in (the short ease under Reduce Motion).
// When the tab goes, the lunch's live updates stop. Over the whole window, the add-a-friend sheet with its scanner, and the app's own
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
    /// A group's page for the list's stack: push it with `groupId` (and `screen`).
    property Component groupPage: groupPageComponent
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
    /// A group card's pencil: the editor of that group is wanted (the tab opens it).
    signal editGroup(string groupId)
    /// The "New group" tile (the tab opens the editor for a new group).
    signal newGroup()
    onEditGroup: groupId => socials.editorTarget = groupId
    onNewGroup: socials.editorTarget = "new"
    /// What the list's editor sheet edits: "new", a group's id, or "" while it is closed.
    property string editorTarget: ""

    SocialsScreen {
        id: socialsScreen
        objectName: "socialsScreen"
        lunch: lunchSession
    }
    Component.onDestruction: socialsScreen.end()

    // The phase's screen comes in with the spring: from 0.96 scale and transparent.
    SpringAnimator {
        id: phaseIn
        reduceMotion: SystemPrefs.reduceMotion
    }
    readonly property real phaseProgress: Math.max(0, Math.min(1, phaseIn.value))
    Connections {
        target: lunchChoices
        function onPhaseChanged() {
            phaseIn.jumpTo(0)
            phaseIn.animateWith(1, AppMotion.spring)
        }
    }
    Component.onCompleted: phaseIn.jumpTo(1)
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
        opacity: socials.phaseProgress
        scale: 0.96 + 0.04 * phaseIn.value
        active: lunchChoices.phase === "groups"
        sourceComponent: SocialsGroupListView {
            screen: socialsScreen
            lunch: lunchSession
            choices: lunchChoices
            avatarView: socials.avatarView
            weekHoursBars: socials.weekHoursBars
            groupPage: socials.groupPage
            onEditGroup: groupId => socials.editGroup(groupId)
            onNewGroup: socials.newGroup()
        }
        // Each new list starts without a sheet.
        onActiveChanged: if (active) socialsScreen.showAddFriend = false
    }

    Loader {
        objectName: "lunchDeckLoader"
        anchors.fill: parent
        opacity: socials.phaseProgress
        scale: 0.96 + 0.04 * phaseIn.value
        active: lunchChoices.phase === "swiping"
        sourceComponent: FoodSwipeDeckView {
            model: lunchSession
        }
    }

    Loader {
        objectName: "lunchResultLoader"
        anchors.fill: parent
        opacity: socials.phaseProgress
        scale: 0.96 + 0.04 * phaseIn.value
        active: lunchChoices.phase === "recommendation"
        sourceComponent: FoodRecommendationView {
            model: lunchSession
            avatarView: socials.avatarView
        }
    }

    // The editor opened from the list: a card's pencil or the "New group" tile.
    PresentedSheet {
        objectName: "listGroupEditorSheet"
        parent: socials.Window.window ? socials.Window.window.contentItem : socials
        anchors.fill: parent
        // Below the add-a-friend sheet, which the editor opens over itself.
        z: 150
        visible: open || shown
        open: socials.editorTarget !== ""
        cornerRadius: 20
        onDismissRequested: socials.editorTarget = ""
        Loader {
            objectName: "listGroupEditorLoader"
            anchors.fill: parent
            // A fresh editor for each opening.
            active: socials.editorTarget !== ""
            sourceComponent: GroupEditorView {
                model: socialsScreen.groupEditor(socials.editorTarget)
                avatarView: socials.avatarView
                onClosed: socials.editorTarget = ""
                onAddFriendRequested: socialsScreen.presentAddFriend()
            }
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
