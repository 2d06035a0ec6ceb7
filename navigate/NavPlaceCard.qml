// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The card of one place in the browse lists: an 84 x 84 picture (the caller's `imageURL`,
// else the photo of `roomPhotoCode`, else the `symbol` tile), the title (two lines), the
// subtitle (two lines, always there) and a bottom line with the pill (`pillText`, `pillKind`),
// the `meta` fact and the round "Guide me there" button. A tap anywhere but the guide button
// emits `tapped`; the guide button emits only `guide`. A card whose room code goes away drops
// that room's photo rather than showing it for another place. Server texts are plain text.
Item {
    id: card
    objectName: "placeCard"

    property string title
    property string subtitle
    property string meta
    property url imageURL
    property string roomPhotoCode
    property string symbol: "mappin"
    property string pillText
    property int pillKind: StatusPill.Neutral
    readonly property url shownURL: imageURL.toString() !== "" ? imageURL : photo.url

    readonly property color fill: AppPalette.surface

    signal tapped()
    signal guide()

    implicitWidth: 358
    implicitHeight: Math.max(picture.height, column.implicitHeight) + 24

    RoomPhotoLookup {
        id: photo
        // The caller's picture wins: no room photo is asked for then.
        code: card.imageURL.toString() === "" ? card.roomPhotoCode : ""
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.description: qsTr("Shows this place on the map")
    Accessible.onPressAction: card.tapped()

    // Under the content: the guide button takes its own touches, the rest of the card these.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        onClicked: card.tapped()
    }

    CardSurface {
        anchors.fill: parent
        padding: 12
        fill: card.fill

        Item {
            id: picture
            objectName: "cardPicture"
            width: 84
            height: 84
            clip: true
            Accessible.ignored: true
            // Rounded by a mask of the card's colour drawn over the corners.
            RemoteImage {
                anchors.fill: parent
                url: card.shownURL
                placeholderSymbol: card.symbol
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -12
                radius: 24
                color: "transparent"
                border.width: 12
                border.color: card.fill
            }
        }

        Column {
            id: column
            x: picture.width + 12
            width: card.width - 24 - x
            spacing: 4

            Text {
                objectName: "cardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font.family: AppFonts.body.family
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Text {
                objectName: "cardSubtitle"
                width: parent.width
                text: card.subtitle
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Item {
                width: parent.width
                height: Math.max(guideButton.height, line.implicitHeight)
                Row {
                    id: line
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - guideButton.width - 8
                    spacing: 6
                    clip: true
                    StatusPill {
                        objectName: "cardPill"
                        visible: card.pillText !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.pillText
                        kind: card.pillKind
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "cardMeta"
                        visible: card.meta !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.meta
                        textFormat: Text.PlainText
                        font.family: AppFonts.footnote.family
                        font.pixelSize: AppFonts.footnote.pixelSize
                        color: AppPalette.textSecondary
                        maximumLineCount: 1
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                GuideMeButton {
                    id: guideButton
                    objectName: "cardGuide"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconOnly: true
                    label: qsTr("Guide me there")
                    action: function () { card.guide() }
                }
            }
        }
    }
}
