// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// The way to the stop walked to, in words: the metres left (rolling up) with the stop and the
// direction, the floor change, the lane to keep with its diagram, the rooms passed, the door to
// stop at and the landmarks. `card` is `MissionScreenModel.card`; empty without a stop, and then
// the card shows nothing. Server texts show as plain text.
Column {
    id: stopCard
    objectName: "stopCard"

    property var card: ({})
    property var wallLeft
    property var wallRight
    readonly property bool hasStop: card !== undefined && card.heading !== undefined

    spacing: 10
    visible: hasStop

    Row {
        width: parent.width
        spacing: 8
        RollingNumber {
            id: metres
            objectName: "stopDistance"
            value: stopCard.hasStop ? stopCard.card.distance : ""
            font: AppPalette.parchment ? AppFonts.brandTitleParchment : AppFonts.brandTitle
            color: AppPalette.textPrimary
        }
        Column {
            width: parent.width - metres.width - parent.spacing
            anchors.bottom: metres.bottom
            spacing: 2
            Text {
                objectName: "stopHeading"
                width: parent.width
                text: stopCard.hasStop ? stopCard.card.heading : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Text {
                objectName: "stopDirection"
                visible: text !== ""
                width: parent.width
                text: stopCard.hasStop && stopCard.card.direction ? stopCard.card.direction : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
    StatusPill {
        objectName: "stopFloorChange"
        visible: stopCard.hasStop && !!stopCard.card.floorChange
        width: Math.min(implicitWidth, stopCard.width)
        clip: true
        text: visible ? stopCard.card.floorChange : ""
        kind: StatusPill.Tint
        systemImage: "stairs"
    }
    Text {
        objectName: "stopLaneHint"
        width: parent.width
        text: stopCard.hasStop ? stopCard.card.laneHint : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppFonts.subheadline.family
        font.pixelSize: AppFonts.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.accentStrong
    }
    LaneDiagram {
        width: parent.width
        lane: stopCard.hasStop ? stopCard.card.lane : "middle"
        widthM: stopCard.hasStop ? stopCard.card.widthM : 3
        offsetM: stopCard.hasStop ? stopCard.card.offsetM : 1
        wallLeft: stopCard.wallLeft
        wallRight: stopCard.wallRight
    }
    Column {
        objectName: "stopPassRows"
        visible: stopCard.hasStop && stopCard.card.rows.length > 0
        width: parent.width
        spacing: 3
        Text {
            text: qsTr("You'll pass")
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textTertiary
        }
        Repeater {
            model: stopCard.hasStop ? stopCard.card.rows : []
            Text {
                required property var modelData
                width: stopCard.width
                horizontalAlignment: modelData.side < 0 ? Text.AlignLeft : Text.AlignRight
                text: modelData.text
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: AppFonts.subheadline
                color: AppPalette.textPrimary
            }
        }
    }
    Row {
        width: parent.width
        spacing: 6
        AppIcon {
            id: signpost
            anchors.verticalCenter: parent.verticalCenter
            name: "signpost.right.fill"
            color: AppPalette.danger
        }
        Text {
            objectName: "stopLine"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - signpost.width - parent.spacing
            text: stopCard.hasStop ? stopCard.card.stopLine : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppFonts.subheadline.family
            font.pixelSize: AppFonts.subheadline.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
        }
    }
    Text {
        objectName: "stopLandmarks"
        visible: text !== ""
        width: parent.width
        text: stopCard.hasStop && stopCard.card.landmarks ? stopCard.card.landmarks : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
}
