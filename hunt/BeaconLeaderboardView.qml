// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Hunt

// The leaderboard: the period (today, this week, all time), the user's own standing, the
// hunters with medals for the first three, and how points work. Loads when shown, on a period
// change and on a pull; names and aliases are plain text.
Item {
    id: board
    objectName: "beaconLeaderboardView"

    property BeaconLeaderboardModel model
    signal back()

    width: parent ? parent.width : 390
    height: parent ? parent.height : 760
    Component.onCompleted: if (model) model.reload()

    Rectangle { anchors.fill: parent; color: AppPalette.background }

    Item {
        id: bar
        width: parent.width
        height: 44
        Text {
            objectName: "leaderboardBack"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("‹ Beacon hunt")
            color: AppPalette.accent
            font: AppFonts.body
            TapHandler { onTapped: board.back() }
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Leaderboard")
            font.family: AppFonts.buttonLabel.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
        }
    }

    Flickable {
        id: page
        objectName: "leaderboardPage"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollIndicator.vertical: ScrollIndicator { }

        Column {
            id: column
            x: 16
            width: page.width - 32
            topPadding: 12
            bottomPadding: 24
            spacing: 16

            SegmentedControl {
                objectName: "periodPicker"
                width: parent.width
                options: [ { value: "day", text: qsTr("Today") }, { value: "week", text: qsTr("This week") },
                    { value: "all", text: qsTr("All time") } ]
                value: board.model ? board.model.period : "week"
                onActivated: (value) => board.model.period = value
                Accessible.name: qsTr("Period")
            }

            CardSurface {
                objectName: "youCard"
                visible: board.model && board.model.me.rank !== undefined
                width: parent.width
                fill: AppPalette.accentTint
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "myRank"
                        width: 44
                        anchors.verticalCenter: parent.verticalCenter
                        text: board.model ? board.model.me.rank || "" : ""
                        font.family: AppFonts.buttonLabel.family
                        font.pixelSize: AppFonts.body.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.accentDeep
                    }
                    Column {
                        width: parent.width - 44 - (bar80.visible ? 96 : 8)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            objectName: "myPoints"
                            text: board.model ? board.model.me.points || "" : ""
                            font.family: AppFonts.subheadline.family
                            font.pixelSize: AppFonts.subheadline.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.textPrimary
                        }
                        Text {
                            objectName: "myToday"
                            visible: text !== ""
                            text: board.model ? board.model.me.today || "" : ""
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                    // Today's points against the daily cap.
                    Rectangle {
                        id: bar80
                        objectName: "todayBar"
                        visible: board.model ? board.model.me.bar === true : false
                        width: 80
                        height: 6
                        radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: AppPalette.surfaceSunken
                        Accessible.role: Accessible.ProgressBar
                        Rectangle {
                            height: parent.height
                            radius: 3
                            color: AppPalette.accent
                            width: board.model && board.model.me.barTotal > 0
                                ? parent.width * board.model.me.barValue / board.model.me.barTotal : 0
                        }
                    }
                }
            }

            Text {
                text: qsTr("Marker hunters")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            CardSurface {
                objectName: "huntersCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: board.model && board.model.showPlaceholders ? 4 : 0
                        Row {
                            objectName: "placeholderRow"
                            spacing: 12
                            width: parent.width
                            Accessible.name: qsTr("Loading")
                            SkeletonBlock { width: 32; blockWidth: 20; blockHeight: 16 }
                            Column {
                                spacing: 4
                                SkeletonBlock { width: 120; blockWidth: 120; blockHeight: 14 }
                                SkeletonBlock { width: 180; blockWidth: 180; blockHeight: 11 }
                            }
                        }
                    }
                    Text {
                        objectName: "leaderboardError"
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: board.model ? board.model.error : ""
                        font: AppFonts.footnote
                        color: AppPalette.danger
                    }
                    Text {
                        objectName: "leaderboardEmpty"
                        visible: board.model ? board.model.showEmpty : false
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: qsTr("Nobody has scored yet in this period. Be the first!")
                        font: AppFonts.subheadline
                        color: AppPalette.textSecondary
                    }
                    Repeater {
                        model: board.model ? board.model.rows : []
                        Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "hunter_" + index
                            width: parent.width
                            height: Math.max(40, names.implicitHeight + 8)
                            radius: 10
                            color: modelData.isMe ? AppPalette.accentTint : "transparent"
                            // A medal for the first three: a gold, silver or bronze disc with the
                            // rank (the medal symbol is read out), so it shows without an emoji font.
                            Rectangle {
                                visible: modelData.medal
                                x: 4
                                width: 24
                                height: 24
                                radius: 12
                                anchors.verticalCenter: parent.verticalCenter
                                color: ["#D4A72C", "#A7B0B8", "#C07A45"][Math.max(0, Math.min(2, Number(modelData.number) - 1))]
                                Accessible.name: modelData.rank
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.number
                                    font.family: AppFonts.footnote.family
                                    font.pixelSize: AppFonts.footnote.pixelSize
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                            }
                            Text {
                                visible: !modelData.medal
                                width: 32
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.rank
                                textFormat: Text.PlainText
                                font.family: AppFonts.subheadline.family
                                font.pixelSize: AppFonts.subheadline.pixelSize
                                font.weight: Font.DemiBold
                                color: AppPalette.textSecondary
                            }
                            Column {
                                id: names
                                x: 44
                                width: parent.width - x - points.width - 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: "hunterName"
                                    width: parent.width
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: AppFonts.subheadline.family
                                    font.pixelSize: AppFonts.subheadline.pixelSize
                                    font.weight: Font.DemiBold
                                    color: AppPalette.textPrimary
                                }
                                Text {
                                    width: parent.width
                                    text: modelData.stats
                                    elide: Text.ElideRight
                                    font: AppFonts.footnote
                                    color: AppPalette.textSecondary
                                }
                            }
                            Text {
                                id: points
                                anchors.right: parent.right
                                anchors.rightMargin: 6
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.points
                                font.family: AppFonts.buttonLabel.family
                                font.pixelSize: AppFonts.body.pixelSize
                                font.weight: Font.DemiBold
                                color: AppPalette.accentDeep
                            }
                        }
                    }
                }
            }

            Text {
                visible: board.model ? board.model.rules.length > 0 : false
                text: qsTr("How points work")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            CardSurface {
                objectName: "rulesCard"
                visible: board.model ? board.model.rules.length > 0 : false
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: board.model ? board.model.rules : []
                        Item {
                            required property var modelData
                            width: parent.width
                            height: 24
                            Row {
                                spacing: 8
                                anchors.verticalCenter: parent.verticalCenter
                                AppIcon { name: modelData.symbol; size: 16; color: AppPalette.textPrimary }
                                Text { text: modelData.label; font: AppFonts.subheadline; color: AppPalette.textPrimary }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.points
                                font.family: AppFonts.subheadline.family
                                font.pixelSize: AppFonts.subheadline.pixelSize
                                font.weight: Font.DemiBold
                                color: AppPalette.accentDeep
                            }
                        }
                    }
                    Text {
                        objectName: "capText"
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: board.model ? board.model.capText : ""
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
            }
        }
    }
    PullToRefresh {
        x: page.x
        y: page.y
        width: page.width
        target: page
        refreshing: board.model ? board.model.loading : false
        onRefresh: board.model.reload()
    }
}
