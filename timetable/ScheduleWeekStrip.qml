// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The week strip: one page of five day tiles per week offset from `screen.stripFirst` to
// `screen.stripLast`, paged one at a time. Pages are made only while on screen (no cache
// buffer, delegates reused), so flicking through a year keeps at most two or three alive. The
// page shown follows `screen.stripOffset`; a page the user flicks to is written back once the
// movement ends, so the screen hears each page change once and a page set by the screen is
// never written back. `screen` is a `ScheduleScreen` or
// anything with its `stripFirst`, `stripLast`, `stripOffset`, `revision`, `pageDays(offset)`
// and `selectTile(date)`.
ListView {
    id: strip
    objectName: "weekStrip"

    required property var screen

    // 70 points, more at large text sizes so the tiles stay whole.
    height: Math.max(70, AppFonts.footnote.pixelSize + AppFonts.body.pixelSize + 33)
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
    // Written back only once the strip shows the screen's page (a new list starts at index 0).
    property bool following: false
    onMovementEnded: if (following) screen.stripOffset = screen.stripFirst + currentIndex
    // A new range resets the list's index: back to the screen's page.
    onCountChanged: follow()

    // Set, not bound: a flick moves `currentIndex` itself, which would end a binding.
    function follow() {
        const index = screen.stripOffset - screen.stripFirst
        if (currentIndex !== index)
            currentIndex = index
    }
    Component.onCompleted: {
        follow()
        positionViewAtIndex(currentIndex, ListView.Beginning)
        following = true
    }
    Connections {
        target: strip.screen
        ignoreUnknownSignals: true
        function onStripOffsetChanged() { strip.follow() }
        function onStripRangeChanged() { strip.follow() }
    }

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
                    tapAction: function() { strip.screen.selectTile(modelData.date) }
                }
            }
        }
    }
}
