// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui
import Quorvane.Food

// The socials list: a navigation stack whose root page scrolls over the app background, with
// the header ("Socials" and "Add friend" on one line when they fit, else on two, then the
// subtitle), pull to refresh, below the header the friends-on-campus card, the friends section
// (the first three friends, each opening the friend's page, and the link to all of them) and the
// groups: "Just me" (a solo round), a card per group (opening its page, `groupPage`; the pencil
// asks for its editor) and "New group". `screen` (the tab's `SocialsScreen`) runs "Add friend",
// the refresh, the friends' pages, the list's state and the rounds; `lunch` and `choices` are
// the tab's session model and its phase.
C.StackView {
    id: stack
    objectName: "socialsGroupList"

    property QtObject screen: null
    property QtObject lunch: null
    property QtObject choices: null
    property Component avatarView: null
    property Component weekHoursBars: null
    /// The group's page, made with `groupId` and `screen`; a plain stand-in when none is given.
    property Component groupPage: null
    /// The pencil of a group card: the editor of that group is wanted.
    signal editGroup(string groupId)
    /// The "New group" tile: the editor of a new group is wanted.
    signal newGroup()

    // A group opens through the list's state, so a group picked elsewhere (the navigate
    // search's pending group) opens the same way as a tap.
    function openGroup(groupId) {
        if (stack.screen && stack.screen.list)
            stack.screen.list.openGroupId = groupId
    }
    Connections {
        target: stack.screen ? stack.screen.list : null
        function onOpenGroupIdChanged() {
            const id = stack.screen.list.openGroupId
            if (id !== "" && stack.depth === 1)
                stack.push(stack.groupPage ? stack.groupPage : standInGroupPage,
                           { groupId: id, screen: stack.screen })
        }
    }
    Component.onCompleted: if (stack.screen && stack.screen.list && stack.screen.list.openGroupId !== "")
                               stack.push(stack.groupPage ? stack.groupPage : standInGroupPage,
                                          { groupId: stack.screen.list.openGroupId, screen: stack.screen })
    // Back at the root from a page: no group is open.
    property int _lastDepth: 0
    onDepthChanged: {
        if (depth === 1 && _lastDepth > 1 && stack.screen && stack.screen.list)
            stack.screen.list.openGroupId = ""
        _lastDepth = depth
    }
    Component {
        id: standInGroupPage
        Item {
            id: page
            objectName: "groupPageStandIn"
            property string groupId
            property QtObject screen: null
            AppBackground { anchors.fill: parent }
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                Text {
                    width: parent.width
                    text: {
                        const cards = page.screen && page.screen.list ? page.screen.list.cards : []
                        for (let i = 0; i < cards.length; ++i)
                            if (cards[i].id === page.groupId)
                                return cards[i].title
                        return ""
                    }
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFonts.screenTitle
                    color: AppPalette.textPrimary
                }
                PrimaryButton {
                    objectName: "startSwiping"
                    width: parent.width
                    text: qsTr("Start swiping")
                    onClicked: page.screen.startGroup(page.groupId)
                }
            }
        }
    }

    function openFriend(friendId) {
        const model = stack.screen ? stack.screen.friendDetail(friendId) : null
        if (model)
            stack.push(friendPage, { model: model })
    }
    Component {
        id: friendPage
        FriendDetailView {
            avatarView: stack.avatarView
            weekHoursBars: stack.weekHoursBars
        }
    }
    function openFriendsList() {
        if (stack.screen && stack.screen.ready)
            stack.push(friendsListPage)
    }
    Component {
        id: friendsListPage
        FriendsListView {
            screen: stack.screen
            avatarView: stack.avatarView
            onFriendChosen: friendId => stack.openFriend(friendId)
        }
    }

    initialItem: Item {
        id: root
        objectName: "socialsRootPage"

        AppBackground { anchors.fill: parent }

        Flickable {
            id: scroll
            objectName: "socialsScroll"
            anchors.fill: parent
            contentHeight: content.height + 14
            boundsBehavior: Flickable.DragOverBounds

            Column {
                id: content
                x: 16
                width: scroll.width - 32
                spacing: 14

                // ---- header ----
                Column {
                    objectName: "socialsHeader"
                    width: parent.width
                    topPadding: 4
                    spacing: 6

                    Item {
                        id: titleRow
                        // One line when the title, 8 points and the button fit the width.
                        readonly property bool oneLine: title.implicitWidth + 8 + addFriend.implicitWidth <= width
                        width: parent.width
                        height: oneLine ? Math.max(title.implicitHeight, addFriend.implicitHeight)
                                        : title.implicitHeight + 8 + addFriend.implicitHeight
                        BrandTitle {
                            id: title
                            objectName: "socialsTitle"
                            text: qsTr("Socials")
                            width: Math.min(implicitWidth, parent.width)
                            y: titleRow.oneLine ? (parent.height - height) / 2 : 0
                        }
                        SymbolSecondaryButton {
                            id: addFriend
                            objectName: "addFriendButton"
                            text: qsTr("Add friend")
                            symbol: "person.badge.plus"
                            x: titleRow.oneLine ? parent.width - width : 0
                            y: titleRow.oneLine ? (parent.height - height) / 2 : title.implicitHeight + 8
                            onClicked: stack.screen.presentAddFriend()
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: qsTr("Your groups and friends. Open a group to decide where to eat.")
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }

                FriendsOnCampusCard {
                    width: parent.width
                    model: stack.screen ? stack.screen.onCampus : null
                    avatarView: stack.avatarView
                }

                // ---- friends ----
                Column {
                    objectName: "friendsSection"
                    width: parent.width
                    spacing: 6
                    SectionHeader { width: parent.width; title: qsTr("Friends") }
                    EmptyStateView {
                        objectName: "friendsEmpty"
                        visible: stack.screen !== null && stack.screen.friendCount === 0
                        width: parent.width
                        systemImage: "person.badge.plus"
                        message: qsTr("No friends yet. Add one by QR code, invite link, username or QHV email.")
                        actionTitle: qsTr("Add a friend")
                        action: function () { stack.screen.presentAddFriend() }
                    }
                    CardSurface {
                        visible: stack.screen !== null && stack.screen.friendCount > 0
                        width: parent.width
                        padding: 0
                        Column {
                            width: parent.width
                            Repeater {
                                model: stack.screen ? stack.screen.friendPreview : []
                                Column {
                                    required property var modelData
                                    required property int index
                                    width: parent.width
                                    ThemedDivider { visible: index > 0; x: 62; width: parent.width - x }
                                    PressableButton {
                                        objectName: "friendRow_" + modelData.id
                                        width: parent.width
                                        height: identity.implicitHeight + 20
                                        Accessible.name: modelData.name
                                        onClicked: stack.openFriend(modelData.id)
                                        FriendIdentity {
                                            id: identity
                                            x: 14
                                            y: 10
                                            width: parent.width - 14 - 14 - 12 - 8 - (mark.visible ? 12 + 16 : 0)
                                            name: modelData.name
                                            handle: modelData.handle
                                            live: modelData.live
                                            place: modelData.place
                                            avatar: modelData.avatar
                                            photoUrl: modelData.photoUrl
                                            avatarView: stack.avatarView
                                        }
                                        AppIcon {
                                            id: mark
                                            objectName: "sharedMark"
                                            visible: modelData.sharedMark
                                            anchors.right: chevron.left
                                            anchors.rightMargin: 12
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "location.fill"
                                            size: 14
                                            color: AppPalette.accent
                                            Accessible.name: qsTr("You share your location with %1").arg(modelData.name)
                                        }
                                        AppIcon {
                                            id: chevron
                                            anchors.right: parent.right
                                            anchors.rightMargin: 14
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "chevron.right"
                                            size: 12
                                            color: AppPalette.textTertiary
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                            ThemedDivider { width: parent.width }
                            PressableButton {
                                objectName: "allFriendsLink"
                                width: parent.width
                                height: allFriends.implicitHeight + 24
                                Accessible.name: allFriends.text
                                onClicked: stack.openFriendsList()
                                Text {
                                    id: allFriends
                                    objectName: "allFriendsText"
                                    x: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 28 - 20
                                    text: stack.screen && stack.screen.friendCount >= 4
                                          ? qsTr("All %1 friends & sharing").arg(stack.screen.friendCount)
                                          : qsTr("Manage friends & sharing")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: AppFonts.subheadline.family
                                    font.pixelSize: AppFonts.subheadline.pixelSize
                                    font.weight: Font.DemiBold
                                    color: AppPalette.accentStrong
                                }
                                AppIcon {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.right"
                                    size: 13
                                    color: AppPalette.textTertiary
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }

                // ---- groups: "Just me", the user's groups, "New group" ----
                Column {
                    id: groupsSection
                    objectName: "groupsSection"
                    width: parent.width
                    spacing: 10
                    readonly property var list: stack.screen ? stack.screen.list : null
                    // Until the solo ids are in, the server's list may still hold solo groups.
                    readonly property bool loaded: list !== null && list.soloIdsLoaded
                    readonly property var cards: list ? list.cards : []
                    SectionHeader { width: parent.width; title: qsTr("Groups") }
                    SocialsSoloCard {
                        width: parent.width
                        onStarted: stack.screen.startSolo()
                    }
                    SkeletonBlock {
                        objectName: "groupsLoading"
                        visible: groupsSection.list !== null && !groupsSection.loaded
                        blockHeight: 84
                        radius: 16
                    }
                    Repeater {
                        model: groupsSection.loaded ? groupsSection.cards : []
                        SocialsGroupCard {
                            required property var modelData
                            width: groupsSection.width
                            card: modelData
                            sportsClub: stack.screen ? stack.screen.sportsClubName : ""
                            onOpened: groupId => stack.openGroup(groupId)
                            onEditGroup: groupId => stack.editGroup(groupId)
                        }
                    }
                    Text {
                        objectName: "groupsEmpty"
                        visible: groupsSection.loaded && groupsSection.cards.length === 0
                        width: parent.width
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: qsTr("No groups yet. Make one for the people you eat with.")
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                    NewGroupTile {
                        width: parent.width
                        onClicked: stack.newGroup()
                    }
                }
            }
        }
        PullToRefresh {
            objectName: "socialsPull"
            x: scroll.x
            y: scroll.y
            width: scroll.width
            target: scroll
            refreshing: stack.screen ? stack.screen.refreshing : false
            onRefresh: stack.screen.refresh()
        }
    }
}
