// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The friends who are at a place now, on a card: "Friends here · n" and one row per friend
// (avatar 32, name, how long ago the position came), newest first as `friends` gives them
// ({userId, name, photoUrl, avatar, pose, ago}). Each row reads as one element. With nobody here the
// view shows nothing and takes no room. `avatarView` draws the avatars (the kit's initials
// circle when none is given); it gets `name`, `photoUrl`, `avatar`, `size`, `animated` and `pose` where it
// has them.
Item {
    id: here

    property var friends: []
    property Component avatarView: null

    readonly property int count: friends ? friends.length : 0

    visible: count > 0
    implicitWidth: 358
    implicitHeight: visible ? card.implicitHeight : 0

    Component {
        id: initials
        // Decoration: the row or header beside it names the friend.
        InitialsAvatar { Accessible.ignored: true }
    }

    CardSurface {
        id: card
        width: here.width
        padding: 14
        fill: AppPalette.surface

        Column {
            width: here.width - 28
            spacing: 8

            Row {
                spacing: 6
                Accessible.role: Accessible.Heading
                Accessible.name: "Friends here · " + here.count
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person.2.fill"
                    size: 13
                    color: AppPalette.textSecondary
                }
                Text {
                    objectName: "friendsHereTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Friends here · " + here.count
                    textFormat: Text.PlainText
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textSecondary
                    Accessible.ignored: true
                }
            }

            Repeater {
                model: here.friends
                Item {
                    required property var modelData
                    objectName: "friendHereRow"
                    width: parent.width
                    height: Math.max(32, name.implicitHeight)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.name + ", " + modelData.ago

                    Loader {
                        id: avatar
                        width: 32
                        height: 32
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: here.avatarView !== null ? here.avatarView : initials
                        onLoaded: {
                            const values = { name: modelData.name, photoUrl: modelData.photoUrl, size: 32,
                                             animated: false, pose: modelData.pose,
                                             avatar: modelData.avatar !== undefined ? modelData.avatar : null };
                            for (const key in values)
                                if (item[key] !== undefined)
                                    item[key] = values[key];
                            // The row reads as one element: its avatar is not read apart.
                            item.Accessible.ignored = true;
                        }
                    }
                    Text {
                        id: name
                        anchors.left: avatar.right
                        anchors.leftMargin: 10
                        anchors.right: ago.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.textPrimary
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                    Text {
                        id: ago
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.ago
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
