// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui
import Quorvane.Food

// The socials list: a navigation stack whose root page scrolls over the app background, with
// the header ("Socials" and "Add friend" on one line when they fit, else on two, then the
// subtitle), pull to refresh, below the header the friends-on-campus card, the friends section
// (the first three friends, each opening the friend's page, and the link to all of them) and the
// group lunch's start list ("Just me", then the user's
// groups). `screen` (the tab's `SocialsScreen`) runs "Add friend", the refresh and the friends'
// pages; `lunch` and `choices` are the tab's session model and its start list.
C.StackView {
    id: stack
    objectName: "socialsGroupList"

    property QtObject screen: null
    property QtObject lunch: null
    property QtObject choices: null
    property Component avatarView: null
    property Component weekHoursBars: null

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

                // ---- the group lunch's start list ----
                Column {
                    objectName: "lunchStart"
                    width: parent.width
                    spacing: 12
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: qsTr("Group lunch: who are you eating with today?")
                        color: AppPalette.textSecondary
                        font: AppFonts.body
                    }
                    Repeater {
                        model: stack.choices ? stack.choices.choices : []
                        SecondaryButton {
                            required property var modelData
                            objectName: "lunchChoice_" + modelData.id
                            fullWidth: true
                            width: parent.width
                            text: modelData.name
                            Accessible.name: modelData.name
                            onClicked: stack.lunch.startWith(modelData.id)
                        }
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
