// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The week strip: one page of five day tiles per week offset from `screen.stripFirst` to
// `screen.stripLast`, paged one at a time. Pages are made only while on screen (no cache
// buffer, delegates reused), so flicking through a year keeps at most two or three alive. The
// page shown follows `screen.stripOffset`; a page the user flicks to is written back once the
// movement ends, so the screen hears each page change once. `screen` is a `ScheduleScreen` or
// anything with its `stripFirst`, `stripLast`, `stripOffset`, `revision`, `pageDays(offset)`
// and `selectTile(date)`.
ListView {
    id: strip
    objectName: "weekStrip"

    required property var screen

    height: 70
    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    boundsBehavior: Flickable.StopAtBounds
    highlightRangeMode: ListView.StrictlyEnforceRange
    preferredHighlightBegin: 0
    preferredHighlightEnd: width
    highlightMoveDuration: SystemPrefs.reduceMotion ? 200 : 300
    cacheBuffer: 0
    reuseItems: true
    clip: true
    model: screen.stripLast - screen.stripFirst + 1
    currentIndex: screen.stripOffset - screen.stripFirst
    onMovementEnded: screen.stripOffset = screen.stripFirst + currentIndex
    onCurrentIndexChanged: if (!moving) screen.stripOffset = screen.stripFirst + currentIndex

    delegate: Item {
        id: page
        required property int index
        readonly property int offset: strip.screen.stripFirst + index
        readonly property var days: strip.screen.revision >= 0 ? strip.screen.pageDays(offset) : []
        objectName: "weekPage" + offset
        width: strip.width
        height: strip.height

        Row {
            id: tiles
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: page.days
                ScheduleDayTile {
                    required property var modelData
                    objectName: "tile-" + modelData.number
                    width: (tiles.width - 24) / 5
                    weekday: modelData.weekday
                    number: modelData.number
                    label: modelData.label
                    selected: modelData.selected
                    isToday: modelData.today
                    action: function() { strip.screen.selectTile(modelData.date) }
                }
            }
        }
    }
}
