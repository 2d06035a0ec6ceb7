// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// "Past lunches" on a group's page: the crew's verdict ("This crew lands on …") and up to five
// decided lunches, each with its canteen, its day, up to four yes-voters' faces overlapping, the
// vote text and the "Match" / "Compromise" pill; a divider between rows. Only while the group
// has a decided lunch. `model` is the page's `GroupDetailModel`; `avatarView` draws the faces
// (the kit's initials circle when none is given).
Column {
    id: block
    objectName: "groupPastLunchesBlock"

    property QtObject model: null
    property Component avatarView: null
    readonly property var rows: model ? model.pastLunches : []

    visible: rows.length > 0
    height: visible ? implicitHeight : 0
    spacing: 8

    Component {
        id: initials
        InitialsAvatar {}
    }

    SectionHeader {
        width: parent.width
        title: qsTr("Past lunches")
    }
    CardSurface {
        width: parent.width
        Column {
            id: rowsColumn
            width: parent.width
            Text {
                objectName: "pastLunchesVerdict"
                visible: text !== ""
                width: parent.width
                text: block.model ? block.model.verdict : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFonts.scaled(AppFonts.textFamily, 15, Font.DemiBold)
                color: AppPalette.textPrimary
            }
            Item {
                visible: block.model !== null && block.model.verdict !== ""
                width: parent.width
                height: visible ? 21 : 0
                Rectangle {
                    y: 10
                    width: parent.width
                    height: 0.5
                    color: AppPalette.hairline
                }
            }
            Repeater {
                model: block.rows
                Column {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "pastLunch_" + index
                    // By id: a row the repeater removes has no parent before it goes.
                    width: rowsColumn.width
                    Accessible.role: Accessible.StaticText
                    Accessible.name: [modelData.canteenName, modelData.dayLabel, modelData.voteText, modelData.resultLabel]
                                     .filter(function (part) { return part !== "" }).join(", ")
                    Item {
                        objectName: "pastLunchDivider"
                        visible: row.modelData.dividerAbove
                        width: parent.width
                        height: visible ? 21 : 0
                        Rectangle {
                            y: 10
                            width: parent.width
                            height: 0.5
                            color: AppPalette.hairline
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 6
                        Accessible.ignored: true
                        Item {
                            width: parent.width
                            height: Math.max(name.implicitHeight, day.implicitHeight)
                            Text {
                                id: name
                                objectName: "pastLunchCanteen"
                                width: Math.min(implicitWidth, parent.width - day.implicitWidth - 8)
                                text: row.modelData.canteenName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFonts.scaled(AppFonts.textFamily, 15, Font.DemiBold)
                                color: AppPalette.textPrimary
                            }
                            Text {
                                id: day
                                objectName: "pastLunchDay"
                                anchors.right: parent.right
                                anchors.baseline: name.baseline
                                text: row.modelData.dayLabel
                                textFormat: Text.PlainText
                                font: AppFonts.footnote
                                color: AppPalette.textSecondary
                            }
                        }
                        Item {
                            width: parent.width
                            height: Math.max(faces.height, votes.implicitHeight, pill.visible ? pill.implicitHeight : 0)
                            Row {
                                id: faces
                                objectName: "pastLunchVoters"
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: -6
                                Repeater {
                                    model: row.modelData.voters
                                    Item {
                                        required property var modelData
                                        width: 20
                                        height: 20
                                        Loader {
                                            anchors.fill: parent
                                            sourceComponent: block.avatarView ? block.avatarView : initials
                                            onLoaded: {
                                                const face = parent.modelData
                                                if (item.hasOwnProperty("avatar")) item.avatar = face.avatar
                                                if (item.hasOwnProperty("photoUrl")) item.photoUrl = face.photoUrl ? face.photoUrl : ""
                                                if (item.hasOwnProperty("name")) item.name = face.name
                                                if (item.hasOwnProperty("size")) item.size = 20
                                                if (item.hasOwnProperty("animated")) item.animated = false
                                            }
                                        }
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: width / 2
                                            color: "transparent"
                                            border.width: 1.5
                                            border.color: AppPalette.surface
                                        }
                                    }
                                }
                            }
                            Text {
                                id: votes
                                objectName: "pastLunchVotes"
                                anchors.verticalCenter: parent.verticalCenter
                                x: faces.width > 0 ? faces.width + 8 : 0
                                width: parent.width - x - (pill.visible ? pill.width + 8 : 0)
                                text: row.modelData.voteText
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFonts.footnote
                                color: AppPalette.textSecondary
                            }
                            StatusPill {
                                id: pill
                                objectName: "pastLunchResult"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: row.modelData.resultLabel !== ""
                                text: row.modelData.resultLabel
                                kind: StatusPill.Neutral
                            }
                        }
                    }
                }
            }
        }
    }
}
