// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui
import Quorvane.Socials

// One group's page, pushed onto the socials stack: the header card (portrait, who is in it and
// their faces), where the group eats today, who is near lunch, "Hungry?" with "Start swiping",
// the group's statistics and its past lunches; the pencil opens the group editor. The page works
// on the group as the app knows it now (as it was opened when the app no longer lists it).
// After the page's own editor deleted the group the stack goes back to its root; a group gone
// for another reason keeps showing. `screen` (the tab's `SocialsScreen`) makes the page's
// models; `lunch` (the tab's `FoodSessionModel`) runs the round; the tab shows the deck by phase.
Item {
    id: page
    objectName: "groupDetailPage"

    property QtObject screen: null
    property QtObject lunch: null
    property string groupId
    property Component avatarView: null
    property Component weekHoursBars: null
    property Component campusStreakRow: null
    property bool editing: false

    // Made once for the page (JavaScript-owned: collected with it).
    readonly property QtObject model: screen && groupId !== "" ? screen.groupDetail(groupId) : null
    readonly property QtObject stats: screen && groupId !== "" ? screen.groupStats(groupId) : null
    // The title and the pencil keep the name the page was opened with.
    property string openedName
    Component.onCompleted: openedName = model ? model.groupName : ""

    Binding {
        target: page.model
        property: "showing"
        value: page.visible && (page.C.StackView.view === null || page.C.StackView.status === C.StackView.Active)
        when: page.model !== null
    }

    function closeEditor(deleted) {
        page.editing = false
        if (deleted && page.C.StackView.view)
            page.C.StackView.view.pop(null)
    }

    AppBackground { anchors.fill: parent }

    // ---- the bar: back, the inline title, the pencil ----
    Item {
        id: bar
        width: parent.width
        height: 52
        PressableButton {
            objectName: "groupBack"
            x: 8
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Back")
            onClicked: if (page.C.StackView.view) page.C.StackView.view.pop()
            AppIcon { anchors.centerIn: parent; name: "chevron.left"; size: 20; color: AppPalette.accent }
        }
        Text {
            objectName: "groupTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * 60
            horizontalAlignment: Text.AlignHCenter
            text: page.openedName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFonts.subheadline
            color: AppPalette.textPrimary
        }
        PressableButton {
            objectName: "groupEditButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Edit %1").arg(page.openedName)
            onClicked: {
                page.screen.lightTap()
                page.editing = true
            }
            AppIcon { anchors.centerIn: parent; name: "pencil"; size: 20; color: AppPalette.accent }
        }
    }

    Flickable {
        id: scroll
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height + 14
        clip: true
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: content
            x: 16
            width: scroll.width - 32
            spacing: 14

            // ---- header ----
            CardSurface {
                objectName: "groupHeaderCard"
                width: parent.width
                Row {
                    spacing: 12
                    GroupPortrait {
                        size: 64
                        groupId: page.groupId
                        name: page.model ? page.model.groupName : ""
                    }
                    Column {
                        width: content.width - 28 - 64 - 12
                        spacing: 6
                        Text {
                            objectName: "groupMemberSummary"
                            width: parent.width
                            text: page.model ? page.model.memberSummary : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                        Row {
                            objectName: "groupMemberStrip"
                            leftPadding: 2
                            spacing: -8
                            Accessible.ignored: true
                            Repeater {
                                model: page.model ? page.model.stripMembers : []
                                delegate: Item {
                                    id: face
                                    required property var modelData
                                    objectName: "stripFace_" + modelData.id
                                    width: 26
                                    height: 26
                                    Loader {
                                        anchors.fill: parent
                                        sourceComponent: page.avatarView ? page.avatarView : initials
                                        onLoaded: {
                                            if (item.hasOwnProperty("name")) item.name = face.modelData.name
                                            if (item.hasOwnProperty("size")) item.size = 26
                                            if (item.hasOwnProperty("avatar")) item.avatar = face.modelData.avatar
                                            if (item.hasOwnProperty("photoUrl")) item.photoUrl = face.modelData.photoUrl || ""
                                        }
                                    }
                                    // Keeps overlapping faces apart.
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: width / 2
                                        color: "transparent"
                                        border.width: 1.5
                                        border.color: AppPalette.surface
                                    }
                                }
                            }
                            Rectangle {
                                objectName: "stripOverflow"
                                visible: page.model !== null && page.model.stripOverflow >= 1
                                width: 26
                                height: 26
                                radius: 13
                                color: AppPalette.accentTint
                                border.width: 1.5
                                border.color: AppPalette.surface
                                Text {
                                    anchors.centerIn: parent
                                    text: "+" + (page.model ? page.model.stripOverflow : 0)
                                    font.family: AppFonts.footnote.family
                                    font.pixelSize: AppFonts.footnote.pixelSize
                                    font.weight: Font.DemiBold
                                    color: AppPalette.accentDeep
                                }
                            }
                        }
                    }
                }
            }

            GroupTodayBlock { width: parent.width; model: page.model }
            GroupPresenceBlock { width: parent.width; model: page.model }

            // ---- Hungry? ----
            Column {
                objectName: "groupHungry"
                width: parent.width
                spacing: 8
                SectionHeader { width: parent.width; title: qsTr("Hungry?") }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("Swipe today's dishes and we'll find the canteen everyone likes.")
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
                Item { width: 1; height: 4 }
                PrimaryButton {
                    id: startSwiping
                    objectName: "startSwiping"
                    width: parent.width
                    fullWidth: true
                    text: qsTr("Start swiping")
                    Accessible.name: text
                    // The swipe gesture's symbol before the label, as the kit's guide button
                    // sets its arrow.
                    contentItem: Item {
                        implicitWidth: swipeRow.implicitWidth
                        implicitHeight: swipeRow.implicitHeight
                        Row {
                            id: swipeRow
                            anchors.centerIn: parent
                            spacing: 8
                            AppIcon {
                                objectName: "startSwipingSymbol"
                                anchors.verticalCenter: parent.verticalCenter
                                name: "hand.draw.fill"
                                size: 16
                                color: swipeLabel.color
                            }
                            Text {
                                id: swipeLabel
                                anchors.verticalCenter: parent.verticalCenter
                                text: startSwiping.text
                                font: startSwiping.font
                                color: KitMath.brightness(startSwiping.foreground, startSwiping.shownBrightness)
                            }
                        }
                    }
                    onClicked: page.screen.startGroupLunch(page.lunch, page.groupId)
                }
            }

            GroupStatsSection {
                width: parent.width
                model: page.stats
                weekHoursBars: page.weekHoursBars
                campusStreakRow: page.campusStreakRow
                avatarView: page.avatarView
            }
            GroupPastLunchesBlock { width: parent.width; model: page.model; avatarView: page.avatarView }
        }
    }

    PullToRefresh {
        target: scroll
        refreshing: page.model !== null && page.model.refreshing
        onRefresh: page.model.refresh()
    }

    Component { id: initials; InitialsAvatar {} }

    // ---- the editor ----
    PresentedSheet {
        id: editorSheet
        objectName: "groupEditorSheet"
        parent: page.Window.window ? page.Window.window.contentItem : page
        anchors.fill: parent
        // Below the add-a-friend sheet, which the editor opens over itself.
        z: 150
        visible: open || shown
        open: page.editing
        cornerRadius: 20
        onDismissRequested: page.editing = false
        Loader {
            objectName: "groupEditorLoader"
            anchors.fill: parent
            // A fresh editor for each opening.
            active: page.editing
            sourceComponent: GroupEditorView {
                model: page.screen ? page.screen.groupEditor(page.groupId) : null
                avatarView: page.avatarView
                onClosed: deleted => page.closeEditor(deleted)
                onAddFriendRequested: page.screen.presentAddFriend()
            }
        }
    }
}
