// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// The profile's "Stats": this week on campus from the presence log on this phone — the two
// rings, the hours per day, the streak, the most visited building and room, the longest day
// and the friends who stayed longest. Everything shown comes from `stats` (ProfileStatsModel).
ProfileSection {
    id: section

    property var stats: null

    objectName: "statsSection"
    header: qsTr("Stats")
    footer: qsTr("Computed on this phone from your own positions and what friends share with you. Never uploaded.")

    Item {
        width: section.width
        height: rings.height + 16 + 16
        ActivityRings {
            id: rings
            objectName: "activityRings"
            x: 16
            y: 16
            width: parent.width - 32
            metrics: section.stats ? section.stats.rings : []
            model: section.stats
        }
    }
    Item {
        width: section.width
        height: bars.height + 16
        WeekHoursBars {
            id: bars
            objectName: "weekHoursBars"
            x: 16
            y: 8
            width: parent.width - 32
            title: qsTr("Hours on campus this week")
            days: section.stats ? section.stats.days : []
            model: section.stats
        }
    }
    Item {
        width: section.width
        height: streak.height + 20
        CampusStreakRow {
            id: streak
            objectName: "campusStreakRow"
            x: 16
            y: 10
            width: parent.width - 32
            streakDays: section.stats ? section.stats.streakDays : 0
            text: section.stats ? section.stats.streakText : ""
            a11yValue: section.stats ? section.stats.streakA11yValue : ""
            days: section.stats ? section.stats.days : []
        }
    }
    ProfileRow {
        objectName: "mostVisitedBuildingRow"
        symbol: "building.columns.fill"
        title: qsTr("Most visited building")
        trailing: section.stats ? section.stats.mostVisitedBuilding : "\u2014"
    }
    ProfileRow {
        objectName: "mostVisitedRoomRow"
        visible: section.stats !== null && section.stats.mostVisitedRoom !== ""
        height: visible ? implicitHeight : 0
        symbol: "door.left.hand.open"
        title: qsTr("Most visited room")
        trailing: section.stats ? section.stats.mostVisitedRoom : ""
    }
    ProfileRow {
        objectName: "longestDayRow"
        symbol: "sun.max.fill"
        title: qsTr("Longest day")
        trailing: section.stats ? section.stats.longestDayText : "\u2014"
    }
    Item {
        objectName: "rankingBlock"
        visible: section.stats !== null && section.stats.hasRanking
        width: section.width
        height: visible ? ranking.height + 8 + 16 : 0
        Column {
            id: ranking
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10
            Text {
                text: qsTr("Who stayed longest this week")
                textFormat: Text.PlainText
                font: Qt.font({ family: AppFonts.footnote.family, pixelSize: AppFonts.footnote.pixelSize, weight: Font.DemiBold })
                color: AppPalette.textSecondary
            }
            Repeater {
                model: section.stats ? section.stats.ranking : []
                delegate: Row {
                    id: rankRow
                    required property var modelData
                    objectName: "rankRow_" + modelData.place
                    width: ranking.width
                    spacing: 10
                    Text {
                        width: 18
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: rankRow.modelData.place
                        font: Qt.font({ family: AppFonts.footnote.family, pixelSize: AppFonts.footnote.pixelSize, weight: Font.DemiBold })
                        color: rankRow.modelData.place === 1 ? AppPalette.accent : AppPalette.textTertiary
                    }
                    AvatarView {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 30
                        avatar: rankRow.modelData.avatar
                        photoUrl: rankRow.modelData.photoUrl
                        name: rankRow.modelData.name === qsTr("Friend") ? "?" : rankRow.modelData.name
                    }
                    Text {
                        objectName: "rankName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: ranking.width - 18 - 30 - hours.implicitWidth - 30
                        elide: Text.ElideRight
                        text: rankRow.modelData.name
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.textPrimary
                    }
                    Text {
                        id: hours
                        anchors.verticalCenter: parent.verticalCenter
                        text: rankRow.modelData.hoursText
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
            }
        }
    }
}
