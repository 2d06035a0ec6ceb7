// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui

// All friends, pushed onto the socials stack: the inline title "Friends" with "Add a friend",
// the count as the section's header, one row per friend with the share switch and a swipe to
// "Remove" behind a confirmation, the footer by the sharing switch, pull to refresh, and the
// empty state. A failed removal says why under the section; the friend stays listed while the
// server keeps them. `screen` is the tab's `SocialsScreen` (its `friendsList` holds every
// value); `friendChosen` asks the stack for a friend's page.
Item {
    id: page
    objectName: "friendsListPage"

    property QtObject screen: null
    property Component avatarView: null
    readonly property QtObject model: screen ? screen.friendsList : null
    // The friend whose removal waits for the answer to the dialog.
    property string removingId
    property string removingName

    signal friendChosen(string friendId)

    function askRemoval(friendId) {
        const rows = page.model ? page.model.rows : []
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].id === friendId) {
                page.removingName = rows[i].name
                page.removingId = friendId
            }
    }
    function closeSwipes() {
        for (let i = 0; i < rowRepeater.count; ++i) {
            const item = rowRepeater.itemAt(i)
            if (item)
                item.close()
        }
    }

    AppBackground { anchors.fill: parent }

    // ---- the top bar: back, the inline title, "Add a friend" ----
    Item {
        id: bar
        width: parent.width
        height: 52
        z: 1
        PressableButton {
            objectName: "friendsListBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            Accessible.name: qsTr("Back")
            onClicked: if (page.C.StackView.view) page.C.StackView.view.pop()
            AppIcon { anchors.centerIn: parent; name: "chevron.left"; size: 20; color: AppPalette.accent }
        }
        Text {
            objectName: "friendsListTitle"
            anchors.centerIn: parent
            text: qsTr("Friends")
            textFormat: Text.PlainText
            font.family: AppFonts.subheadline.family
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PressableButton {
            objectName: "friendsListAdd"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            Accessible.name: qsTr("Add a friend")
            onClicked: page.screen.presentAddFriend()
            AppIcon { anchors.centerIn: parent; name: "person.badge.plus"; size: 20; color: AppPalette.accent }
        }
    }

    Flickable {
        id: scroll
        objectName: "friendsListScroll"
        anchors.fill: parent
        anchors.topMargin: bar.height
        contentHeight: content.height + 24
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: content
            x: 16
            y: 8
            width: scroll.width - 32
            spacing: 8

            Text {
                objectName: "friendsListHeader"
                x: 14
                width: parent.width - 28
                text: page.model ? page.model.header.toUpperCase() : ""
                textFormat: Text.PlainText
                font: AppFonts.caption
                color: AppPalette.textSecondary
            }

            EmptyStateView {
                objectName: "friendsListEmpty"
                visible: page.model !== null && page.model.count === 0
                width: parent.width
                systemImage: "person.badge.plus"
                message: qsTr("No friends yet. Add one by QR code, invite link, username or QHV email.")
                actionTitle: qsTr("Add a friend")
                action: function () { page.screen.presentAddFriend() }
            }

            CardSurface {
                visible: page.model !== null && page.model.count > 0
                width: parent.width
                padding: 0
                Column {
                    width: parent.width
                    // Rows clip their swipe; the card's corners stay round above and below.
                    topPadding: 6
                    bottomPadding: 6
                    // By position, so a change of a row's values (a position, a switch) keeps
                    // its item and an open swipe; only a change of the count makes rows anew.
                    Repeater {
                        id: rowRepeater
                        model: page.model ? page.model.count : 0
                        Column {
                            required property int index
                            width: parent.width
                            function close() { swipe.close() }
                            ThemedDivider { visible: index > 0; x: 62; width: parent.width - x }
                            FriendSwipeRow {
                                id: swipe
                                width: parent.width
                                row: page.model && index < page.model.rows.length ? page.model.rows[index] : ({})
                                sharingEnabled: page.model !== null && page.model.sharingEnabled
                                avatarView: page.avatarView
                                onOpened: friendId => page.friendChosen(friendId)
                                onRemoveRequested: friendId => page.askRemoval(friendId)
                                onShareChanged: (friendId, on) => page.model.setShared(friendId, on)
                            }
                        }
                    }
                }
            }

            ErrorPill {
                objectName: "friendsListError"
                width: parent.width
                visible: page.model !== null && page.model.removeError !== ""
                message: page.model ? page.model.removeError : ""
            }

            Text {
                objectName: "friendsListFooter"
                x: 14
                width: parent.width - 28
                text: page.model ? page.model.footer : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
    PullToRefresh {
        objectName: "friendsListPull"
        x: scroll.x
        y: scroll.y
        width: scroll.width
        target: scroll
        refreshing: page.screen ? page.screen.refreshing : false
        onRefresh: page.screen.refresh()
    }

    ConfirmationDialog {
        objectName: "removeFriendsListDialog"
        open: page.removingId !== ""
        title: qsTr("Remove friend?")
        confirmText: qsTr("Remove %1").arg(page.removingName)
        onConfirmed: {
            const id = page.removingId
            page.removingId = ""
            page.closeSwipes()
            page.model.remove(id)
        }
        onCancelled: {
            page.removingId = ""
            page.closeSwipes()
        }
    }
}
