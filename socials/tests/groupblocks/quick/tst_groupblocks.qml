// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Socials
import Quorvane.Profile

// The group page's blocks on the page's real models: where the crew eats today with "Guide me
// there", who is near lunch, the past lunches with the verdict, and the group's statistics.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: blocksComponent
        Column {
            property QtObject page: null
            property QtObject stats: null
            width: root.width - 32
            x: 16
            spacing: 14
            GroupTodayBlock { objectName: "today"; width: parent.width; model: parent.page }
            GroupPresenceBlock { objectName: "presence"; width: parent.width; model: parent.page }
            GroupStatsSection {
                objectName: "stats"
                width: parent.width
                model: parent.stats
                weekHoursBars: Component { WeekHoursBars {} }
                campusStreakRow: Component { CampusStreakRow {} }
            }
            GroupPastLunchesBlock { objectName: "past"; width: parent.width; model: parent.page }
        }
    }

    TestCase {
        id: test
        name: "GroupBlocks"
        when: windowShown

        property var view: null

        function init() {
            groupBlocks.loadGroups()
            tryVerify(function () { return groupBlocks.loaded() }, 10000)
        }
        function cleanup() {
            groupBlocks.close()
            SystemPrefs.reduceMotion = false
        }
        function show(groupId, presence) {
            groupBlocks.open(groupId, presence === true)
            view = createTemporaryObject(blocksComponent, root, { page: groupBlocks.page(), stats: groupBlocks.stats() })
        }
        function item(name) {
            const found = findChild(view, name)
            verify(found, "no item " + name)
            return found
        }

        function test_1_pastLunchesWithTheVerdict() {
            show("g-lunch")
            const past = item("past")
            tryVerify(function () { return past.visible }, 10000)
            verify(/^(This crew lands on|No favourite yet)/.test(item("pastLunchesVerdict").text))
            tryCompare(past.rows, "length", 5)
            verify(!findChild(item("pastLunch_0"), "pastLunchDivider").visible)
            verify(findChild(item("pastLunch_1"), "pastLunchDivider").visible)
            verify(/said yes to this canteen$/.test(findChild(item("pastLunch_0"), "pastLunchVotes").text))
            // Nobody has shared a position: the crew is counted, nobody is here.
            verify(item("presence").visible)
            compare(item("presenceHere").text, "Nobody here right now")
            compare(item("presenceSummary").text, "Nobody in this group has shared a position in the last 15 minutes.")
            verify(!item("today").visible)
        }

        function test_2_statsFromTheCrewsLunches() {
            show("g-lunch")
            const stats = item("stats")
            tryVerify(function () { return stats.visible }, 10000)
            compare(item("groupStatTile_0").label, "lunches together")
            compare(item("groupStatTile_3").value, "\u2013") // nobody ranked without a presence log
            verify(!item("groupLeaderboard").visible)
            verify(!item("groupStreakRow").visible)
        }

        // The group's week drawn by the profile's chart: each day labelled, the fullest one at
        // full height, the others by their hours; the user's streak in the profile's row.
        function test_2b_statsBarsAndStreakFromTheWeek() {
            SystemPrefs.reduceMotion = true // the bars stand at their heights at once
            show("g-lunch", true)
            const stats = groupBlocks.stats()
            tryVerify(function () { return item("stats").visible && stats.bars.length === 7 }, 10000)
            const chart = item("groupWeekBars").item
            verify(chart, "no week chart")
            let tallest = 0
            for (let i = 0; i < 7; ++i) {
                const column = findChild(chart, "barColumn_" + i)
                verify(column, "no column " + i)
                const day = stats.bars[i]
                verify(day.shortLabel !== "", "day " + i + " has no label")
                const bar = findChild(column, "bar")
                compare(bar.height, stats.barHeight(day.hours, true), "day " + i)
                compare(bar.opacity, day.hasHours ? 0.55 : 0.15, "day " + i)
                tallest = Math.max(tallest, bar.height)
            }
            compare(tallest, 72)
            const streak = item("groupStreakRow").item
            verify(streak.streakDays >= 1)
            compare(findChild(streak, "streakText").text, stats.streakRowText)
            verify(/ of 7 days on campus this week$/.test(streak.a11yValue), streak.a11yValue)
        }

        function test_3_whereYouAreEatingGuidesThere() {
            groupBlocks.decideToday("g-lunch", "mensa-forum")
            show("g-lunch")
            const today = item("today")
            tryVerify(function () { return today.visible }, 10000)
            compare(item("todayCanteen").text, "Mensa Forum")
            verify(item("todayHours").visible)
            verify(!item("todayNear").visible)
            mouseClick(item("guideMeThere"))
            tryVerify(function () { return groupBlocks.destinationTitle() === "Mensa Forum" })
        }
    }
}
