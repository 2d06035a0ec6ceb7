// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// How many of the user's friends are on campus now: the live dot and the rolling count with
// "of N friends on campus now", up to six overlapping faces in their positions' poses and a
// "+N" disc for the rest, and the line of names and places; "Nobody is sharing a position from
// campus right now." when nobody is. Only while the user has a friend; one element for screen
// readers. `model` is the screen's `FriendsOnCampusModel`; `avatarView` draws the faces (the
// kit's initials circle when none is given). A change of the count springs the card's height.
CardSurface {
    id: card
    objectName: "friendsOnCampusCard"

    property QtObject model: null
    property Component avatarView: null
    readonly property int count: model ? model.count : 0

    visible: model !== null && model.shown
    height: visible ? grow.value : 0
    // A change of the count springs the card to its new height.
    SpringAnimator {
        id: grow
        response: 0.5
        dampingFraction: 0.85
        reduceMotion: SystemPrefs.reduceMotion
    }
    // Only a new count springs; the first layout and other changes (a longer names line) jump.
    property int _laidOutCount: -1
    onImplicitHeightChanged: {
        if (card._laidOutCount >= 0 && card.count !== card._laidOutCount)
            grow.animateTo(implicitHeight)
        else
            grow.jumpTo(implicitHeight)
        card._laidOutCount = card.count
    }
    Component.onCompleted: {
        grow.jumpTo(implicitHeight)
        card._laidOutCount = card.count
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: card.count + " " + (model ? model.ofFriends : "")
                     + (card.count > 0 ? ". " + (model ? model.names : "") : ". " + nobody.text)

    Column {
        width: parent.width
        spacing: 10

        Row {
            spacing: 6
            LiveDot {
                objectName: "onCampusDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.count > 0
                size: 8
            }
            RollingNumber {
                objectName: "onCampusCount"
                anchors.verticalCenter: parent.verticalCenter
                value: card.count
                countsDown: false
                font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                color: AppPalette.textPrimary
            }
            Text {
                objectName: "onCampusOf"
                anchors.verticalCenter: parent.verticalCenter
                text: card.model ? card.model.ofFriends : ""
                textFormat: Text.PlainText
                font: AppFonts.subheadline
                color: AppPalette.textSecondary
            }
        }

        Row {
            objectName: "onCampusFaces"
            visible: card.count > 0
            spacing: -8
            Repeater {
                model: card.model ? card.model.faces : []
                Item {
                    required property var modelData
                    objectName: "onCampusFace_" + modelData.id
                    width: 32
                    height: 32
                    Loader {
                        anchors.fill: parent
                        sourceComponent: card.avatarView ? card.avatarView : initials
                        onLoaded: {
                            const face = parent.modelData
                            if (item.hasOwnProperty("avatar")) item.avatar = face.avatar
                            if (item.hasOwnProperty("photoUrl")) item.photoUrl = face.photoUrl ? face.photoUrl : ""
                            if (item.hasOwnProperty("name")) item.name = face.name
                            if (item.hasOwnProperty("size")) item.size = 32
                            if (item.hasOwnProperty("pose")) item.pose = face.pose
                            if (item.hasOwnProperty("animated")) item.animated = false
                        }
                    }
                    // A ring in the card's colour keeps overlapping faces apart.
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
                objectName: "onCampusMore"
                visible: card.model !== null && card.model.more > 0
                width: 32
                height: 32
                radius: 16
                color: AppPalette.accentSoft
                Text {
                    anchors.centerIn: parent
                    text: "+" + (card.model ? card.model.more : 0)
                    textFormat: Text.PlainText
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.accentStrong
                }
            }
        }
        Component {
            id: initials
            InitialsAvatar {}
        }

        Text {
            objectName: "onCampusNames"
            visible: card.count > 0
            width: parent.width
            text: card.model ? card.model.names : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        Text {
            id: nobody
            objectName: "onCampusNobody"
            visible: card.count === 0
            width: parent.width
            text: qsTr("Nobody is sharing a position from campus right now.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
