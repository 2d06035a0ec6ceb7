// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui
import Quorvane.Food

// The socials list: a navigation stack whose root page scrolls over the app background, with
// the header ("Socials" and "Add friend" on one line when they fit, else on two, then the
// subtitle), pull to refresh, and below the header the group lunch's start list ("Just me",
// then the user's groups). `screen` (the tab's `SocialsScreen`) runs "Add friend" and the
// refresh; `lunch` and `choices` are the tab's session model and its start list.
C.StackView {
    id: stack
    objectName: "socialsGroupList"

    property QtObject screen: null
    property QtObject lunch: null
    property QtObject choices: null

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
