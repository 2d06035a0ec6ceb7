// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui
import Quorvane.Food

// The socials list: a navigation stack whose root page scrolls over the app background, with
// the header ("Socials" and "Add friend" on one line when they fit, else on two, then the
// subtitle), pull to refresh, below the header the friends section (the first three friends,
// each opening the friend's page) and the group lunch's start list ("Just me", then the user's
// groups). `screen` (the tab's `SocialsScreen`) runs "Add friend", the refresh and the friends'
// pages; `lunch` and `choices` are the tab's session model and its start list.
C.StackView {
    id: stack
    objectName: "socialsGroupList"

    property QtObject screen: null
    property QtObject lunch: null
    property QtObject choices: null
    property Component avatarView: null

    function openFriend(friendId) {
        const model = stack.screen ? stack.screen.friendDetail(friendId) : null
        if (model)
            stack.push(friendPage, { model: model })
    }
    Component {
        id: friendPage
        FriendDetailView { avatarView: stack.avatarView }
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

                // ---- friends ----
                Column {
                    objectName: "friendsSection"
                    width: parent.width
                    spacing: 6
                    SectionHeader { width: parent.width; title: qsTr("Friends") }
                    Text {
                        objectName: "friendsEmpty"
                        visible: stack.screen !== null && stack.screen.friendCount === 0
                        width: parent.width
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: qsTr("No friends yet. Add a friend to see who is on campus.")
                        font: AppFonts.body
                        color: AppPalette.textSecondary
                    }
                    CardSurface {
                        visible: stack.screen !== null && stack.screen.friendCount > 0
                        width: parent.width
                        Column {
                            width: parent.width
                            Repeater {
                                model: stack.screen ? stack.screen.friendPreview : []
                                Column {
                                    required property var modelData
                                    required property int index
                                    width: parent.width
                                    ThemedDivider { visible: index > 0; x: 62 - 14; width: parent.width - x }
                                    PressableButton {
                                        objectName: "friendRow_" + modelData.id
                                        width: parent.width
                                        height: identity.implicitHeight + 16
                                        Accessible.name: modelData.name
                                        onClicked: stack.openFriend(modelData.id)
                                        FriendIdentity {
                                            id: identity
                                            y: 8
                                            width: parent.width - 28
                                            name: modelData.name
                                            handle: modelData.handle
                                            live: modelData.live
                                            place: modelData.place
                                            avatarView: stack.avatarView
                                        }
                                        AppIcon {
                                            objectName: "sharedMark"
                                            visible: modelData.sharedMark
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "location.fill"
                                            size: 16
                                            color: AppPalette.accent
                                            Accessible.name: qsTr("Sees your location")
                                        }
                                    }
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
