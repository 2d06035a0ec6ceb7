// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// "Group stats" on a group's page: the group's hours this week as bars, four tiles (lunches
// together, favourite canteen, usual building, top member), the user's campus streak, this
// week's leaderboard (the first place in the accent colour) and where the figures come from.
// Only with a lunch together or someone ranked. `model` is a `GroupStatsModel`.
//
// Slots the tab fills with the profile's views: `weekHoursBars` (given `title`, `days` in the
// bars' row form and `model`, whose `barHeight` sizes them), `campusStreakRow` (given
// `streakDays`, `text`, `a11yValue` and `days`; by default a plain "N-day streak" line) and `avatarView` (the kit's initials circle when none is given).
Column {
    id: section
    objectName: "groupStatsSection"

    property QtObject model: null
    property Component weekHoursBars: null
    property Component campusStreakRow: null
    property Component avatarView: null

    visible: model !== null && model.shown
    height: visible ? implicitHeight : 0
    spacing: 8

    Component {
        id: initials
        InitialsAvatar {}
    }
    Component {
        id: plainStreak
        Text {
            property int streakDays: 0
            property var days: []
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }

    SectionHeader {
        width: parent.width
        title: qsTr("Group stats")
    }
    CardSurface {
        width: parent.width
        Column {
            width: parent.width
            spacing: 12

            Loader {
                objectName: "groupWeekBars"
                width: parent.width
                active: section.model !== null && section.model.bars.length > 0 && section.weekHoursBars !== null
                visible: active
                sourceComponent: section.weekHoursBars
                // The chart reads its days' labels and heights from the rows and the model.
                onLoaded: {
                    item.width = Qt.binding(function () { return width })
                    if (item.hasOwnProperty("title")) item.title = qsTr("On campus this week, together")
                    if (item.hasOwnProperty("model")) item.model = Qt.binding(function () { return section.model })
                    if (item.hasOwnProperty("days")) item.days = Qt.binding(function () { return section.model ? section.model.bars : [] })
                }
            }

            Grid {
                id: tiles
                objectName: "groupStatTiles"
                width: parent.width
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: section.model ? section.model.tiles : []
                    StatTile {
                        required property var modelData
                        required property int index
                        objectName: "groupStatTile_" + index
                        // By id: a tile the repeater removes has no parent before it goes.
                        width: (tiles.width - 10) / 2
                        value: modelData.value
                        label: modelData.label
                        symbol: modelData.symbol
                    }
                }
            }

            Loader {
                objectName: "groupStreakRow"
                width: parent.width
                active: section.model !== null && section.model.streakDays >= 1
                visible: active
                sourceComponent: section.campusStreakRow ? section.campusStreakRow : plainStreak
                // The stand-in is a plain line; the profile's row has its own wording and a
                // read-out of the week.
                onLoaded: {
                    const standIn = section.campusStreakRow === null
                    item.width = Qt.binding(function () { return width })
                    item.streakDays = Qt.binding(function () { return section.model ? section.model.streakDays : 0 })
                    if (item.hasOwnProperty("text"))
                        item.text = Qt.binding(function () {
                            return section.model ? (standIn ? section.model.streakText : section.model.streakRowText) : ""
                        })
                    if (item.hasOwnProperty("a11yValue"))
                        item.a11yValue = Qt.binding(function () { return section.model ? section.model.streakA11yValue : "" })
                    item.days = Qt.binding(function () { return section.model ? section.model.streakWeek : [] })
                }
            }

            Column {
                objectName: "groupLeaderboard"
                visible: section.model !== null && section.model.leaderboard.length > 0
                width: parent.width
                spacing: 8
                Text {
                    text: qsTr("Leaderboard this week")
                    textFormat: Text.PlainText
                    font: AppFonts.scaled(AppFonts.textFamily, 13, Font.DemiBold)
                    color: AppPalette.textSecondary
                }
                Repeater {
                    model: section.model ? section.model.leaderboard : []
                    Item {
                        id: leader
                        required property var modelData
                        objectName: "leader_" + modelData.userId
                        width: parent.width
                        height: 26
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.place + ". " + modelData.label + ", " + modelData.hours
                        Text {
                            objectName: "leaderPlace"
                            width: 18
                            anchors.verticalCenter: parent.verticalCenter
                            text: leader.modelData.place
                            textFormat: Text.PlainText
                            font: AppFonts.scaled(AppFonts.textFamily, 13, Font.DemiBold)
                            color: leader.modelData.first ? AppPalette.accent : AppPalette.textTertiary
                        }
                        Loader {
                            x: 28
                            width: 26
                            height: 26
                            sourceComponent: section.avatarView ? section.avatarView : initials
                            onLoaded: {
                                const row = leader.modelData
                                if (item.hasOwnProperty("avatar")) item.avatar = row.avatar
                                if (item.hasOwnProperty("photoUrl")) item.photoUrl = row.photoUrl ? row.photoUrl : ""
                                if (item.hasOwnProperty("name")) item.name = row.label
                                if (item.hasOwnProperty("size")) item.size = 26
                                if (item.hasOwnProperty("animated")) item.animated = false
                            }
                        }
                        Text {
                            objectName: "leaderLabel"
                            x: 64
                            width: parent.width - x - hours.implicitWidth - 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: leader.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: AppFonts.subheadline
                            color: AppPalette.textPrimary
                        }
                        Text {
                            id: hours
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: leader.modelData.hours
                            textFormat: Text.PlainText
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }

            Text {
                width: parent.width
                text: qsTr("From your group's lunches, your positions and what members share with you. Worked out on this phone.")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFonts.scaled(AppFonts.textFamily, 11, Font.Normal)
                color: AppPalette.textTertiary
            }
        }
    }
}
