// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui

// One row of the friends list: the friend's identity (a tap opens their page) and the accent
// switch that shares the user's position with them, over a red "Remove" button that a swipe to
// the left uncovers (a long swipe asks at once). The switch is disabled while sharing is off and
// still shows the stored choice. `row` is a row of `FriendsListModel`; the list decides what
// the signals do.
Item {
    id: swipeRow

    property var row: ({})
    property bool sharingEnabled: false
    property Component avatarView: null
    // How far the row is pulled open (0 closed, -actionWidth open).
    property real offset: 0
    readonly property real actionWidth: 92
    readonly property bool swipeOpen: offset <= -actionWidth + 0.5

    signal opened(string friendId)
    signal removeRequested(string friendId)
    signal shareChanged(string friendId, bool on)

    objectName: "friendListRow_" + row.id
    height: identity.implicitHeight + 20
    clip: true

    function close() { offset = 0 }

    Behavior on offset {
        enabled: !drag.pressed
        NumberAnimation { duration: SystemPrefs.reduceMotion ? 0 : 180; easing.type: Easing.OutCubic }
    }

    // ---- behind: the removal ----
    Rectangle {
        anchors.fill: parent
        visible: swipeRow.offset < 0
        color: AppPalette.danger
    }

    // ---- in front: identity and switch ----
    Rectangle {
        id: front
        x: swipeRow.offset
        width: parent.width
        height: parent.height
        // Closed, the card's own surface shows through (the row stays inside its round corners).
        color: swipeRow.offset < 0 ? AppPalette.surface : "transparent"

        MouseArea {
            id: drag
            objectName: "friendListRowArea_" + swipeRow.row.id
            anchors.fill: parent
            property real startX: 0
            property real startOffset: 0
            property bool dragging: false
            onPressed: mouse => {
                startX = mapToItem(swipeRow, mouse.x, 0).x
                startOffset = swipeRow.offset
                dragging = false
            }
            onPositionChanged: mouse => {
                const dx = mapToItem(swipeRow, mouse.x, 0).x - startX
                if (!dragging && Math.abs(dx) > 8)
                    dragging = true
                if (dragging)
                    swipeRow.offset = Math.min(0, Math.max(-swipeRow.width, startOffset + dx))
            }
            onReleased: {
                if (!dragging) {
                    if (swipeRow.offset < 0)
                        swipeRow.close()
                    else
                        swipeRow.opened(swipeRow.row.id)
                    return
                }
                // A long swipe asks at once; a short one opens the button or closes again.
                if (swipeRow.offset < -swipeRow.width * 0.6) {
                    swipeRow.offset = -swipeRow.actionWidth
                    swipeRow.removeRequested(swipeRow.row.id)
                } else {
                    swipeRow.offset = swipeRow.offset < -swipeRow.actionWidth / 2 ? -swipeRow.actionWidth : 0
                }
            }
            onCanceled: swipeRow.offset = swipeRow.offset < -swipeRow.actionWidth / 2 ? -swipeRow.actionWidth : 0
        }

        FriendIdentity {
            id: identity
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 14 - 12 - shareSwitch.width - 14
            name: swipeRow.row.name !== undefined ? swipeRow.row.name : ""
            handle: swipeRow.row.handle !== undefined ? swipeRow.row.handle : ""
            live: swipeRow.row.live === true
            place: swipeRow.row.place !== undefined ? swipeRow.row.place : ""
            avatar: swipeRow.row.avatar !== undefined ? swipeRow.row.avatar : null
            photoUrl: swipeRow.row.photoUrl !== undefined ? swipeRow.row.photoUrl : null
            size: 36
            avatarView: swipeRow.avatarView
            Accessible.role: Accessible.Button
            Accessible.name: identity.name
        }
        AccentSwitch {
            id: shareSwitch
            objectName: "shareSwitch_" + swipeRow.row.id
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            enabled: swipeRow.sharingEnabled
            checked: swipeRow.row.shared === true
            Accessible.name: qsTr("Share my location with %1").arg(identity.name)
            onToggled: {
                const wanted = checked
                // The row's value decides what shows; the model turns it at once.
                checked = Qt.binding(() => swipeRow.row.shared === true)
                swipeRow.shareChanged(swipeRow.row.id, wanted)
            }
        }
    }

    // The button takes its taps above everything else of the row.
    PressableButton {
        objectName: "removeButton_" + swipeRow.row.id
        anchors.right: parent.right
        width: swipeRow.actionWidth
        height: parent.height
        visible: swipeRow.offset < 0
        enabled: swipeRow.offset < -8
        Accessible.name: qsTr("Remove")
        onClicked: swipeRow.removeRequested(swipeRow.row.id)
        Column {
            anchors.centerIn: parent
            spacing: 2
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "person.badge.minus"; size: 18; color: "white" }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Remove")
                textFormat: Text.PlainText
                font: AppFonts.caption
                color: "white"
            }
        }
    }
}
