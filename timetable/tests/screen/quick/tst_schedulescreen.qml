// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Timetable

// Whole journeys on the schedule tab: the real screen and week model against the dev server,
// the demo user following a few weekly lectures, the tab's clock started by each test at the
// moment it needs (`tab.begin`) and moved by hand (`tab.advance`).
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        ScheduleView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        id: test
        name: "ScheduleScreen"
        when: windowShown

        property var view: null
        readonly property string nbsp: "\u00a0"
        readonly property var courses: ["401-0131-00L", "252-0027-00L", "252-0028-00L", "402-0043-00L"]
        readonly property var thisAndNextWeek: ["2025-03-03..2025-03-09", "2025-03-10..2025-03-16"]

        function init() {
            SystemPrefs.reduceMotion = false
            SystemPrefs.textScale = 1
        }
        function cleanup() {
            view = null
        }

        function open(at, follow) {
            tab.begin(at, follow === undefined ? courses : follow)
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            return view
        }
        function find(name, parentItem) {
            const item = findChild(parentItem || view, name)
            verify(item !== null, "no " + name)
            return item
        }
        function row(i) {
            return find("lectureRow" + i)
        }
        function rowsReady(count) {
            tryCompare(view.screen, "dayContent", "rows", 5000)
            tryCompare(view.screen.rows, "count", count, 5000)
            waitForRendering(view) // the day's column places its rows when it is drawn
        }
        function requests() {
            return JSON.stringify(tab.weekRequests())
        }
        function tile(number) {
            const page = find("weekPage" + view.screen.stripOffset, view.strip)
            return find("tile-" + number, page)
        }

        function test_aWednesday() {
            open("2025-03-05T10:05:30")
            rowsReady(3)
            compare(view.screen.dayTitle, "Today")
            compare(view.screen.daySubtitle, "Wednesday, 5 March 2025")
            compare(find("monthTitle").text, "March 2025")
            compare(view.screen.stripOffset, 0)
            compare(view.strip.currentIndex, 26)
            const wednesday = tile("5")
            verify(wednesday.selected)
            verify(wednesday.isToday)
            compare(wednesday.label, "Wednesday 5 March, today, has lectures")
            compare(tile("4").label, "Tuesday 4 March")
            tryVerify(() => requests() === JSON.stringify(thisAndNextWeek), 5000)
            // A later appearance sends nothing while both weeks are cached.
            view.visible = false
            view.visible = true
            wait(50)
            compare(requests(), JSON.stringify(thisAndNextWeek))

            compare(row(0).statusText, "Finished")
            compare(row(0).card, "past")
            compare(row(1).statusText, "in 10" + nbsp + "min")
            compare(row(1).statusSpoken, "starts in 10 minutes")
            compare(row(1).hint, "Your next lecture. Opens details.")
            compare(row(2).statusText, "45" + nbsp + "min") // later: its length
            compare(row(2).canGuide, false) // no place, no room: no guide button
            verify(!find("placeRow", row(2)).visible)
        }

        function test_theTickerAtMinuteBoundaries() {
            open("2025-03-05T10:05:30")
            rowsReady(3)
            verify(view.screen.tickerRunning)
            tab.advance(29.9)
            compare(row(1).statusText, "in 10" + nbsp + "min")
            tab.advance(0.2) // 10:06:00.1
            compare(row(1).statusText, "in 9" + nbsp + "min")
            tab.advance(60 * 9)
            compare(row(1).card, "running")
            compare(row(1).statusText, "1" + nbsp + "h" + nbsp + "45" + nbsp + "min left")
            compare(row(1).statusSpoken, "happening now, 1 hour 45 minutes left")

            // Another tab stops it; coming back catches up at once.
            tab.selectTab("navigate")
            verify(!view.screen.tickerRunning)
            tab.advance(600)
            compare(row(1).statusText, "1" + nbsp + "h" + nbsp + "45" + nbsp + "min left")
            tab.selectTab("schedule")
            verify(view.screen.tickerRunning)
            compare(row(1).statusText, "1" + nbsp + "h" + nbsp + "35" + nbsp + "min left")

            // So does the background.
            tab.background(true)
            verify(!view.screen.tickerRunning)
            tab.advance(300)
            compare(row(1).statusText, "1" + nbsp + "h" + nbsp + "35" + nbsp + "min left")
            tab.background(false)
            compare(row(1).statusText, "1" + nbsp + "h" + nbsp + "30" + nbsp + "min left")

            // And another day, whose rows have no live state.
            view.screen.selectTile(view.screen.pageDays(0)[3].date)
            verify(!view.screen.tickerRunning)
            rowsReady(1)
            compare(row(0).card, "plain")
            compare(row(0).hint, "Opens details.")
        }

        function test_aSaturday() {
            open("2025-03-08T09:00")
            compare(view.screen.dayTitle, "Monday")
            compare(view.screen.daySubtitle, "10 March 2025")
            tryCompare(view.screen, "dayContent", "empty", 5000)
            // Nothing on Monday; the next lecture day is cached.
            compare(view.screen.emptyMessage, "No lectures today.\nNext: Wednesday 12 March.")
            compare(view.screen.emptyActionTitle, "Show next lecture day")
            verify(!view.screen.tickerRunning)
            mouseClick(find("actionButton", find("emptyDay")))
            compare(view.screen.dayTitle, "Wednesday")
            rowsReady(3)
            for (let i = 0; i < 3; ++i)
                compare(row(i).card, "plain")
        }

        function test_pagingRight() {
            open("2025-03-05T10:00")
            tryVerify(() => requests() === JSON.stringify(thisAndNextWeek), 5000)
            mouseDrag(view.strip, 300, 35, -200, 0)
            tryCompare(view.screen, "stripOffset", 1, 5000)
            compare(view.screen.daySubtitle, "12 March 2025")
            tryVerify(() => requests() === JSON.stringify(thisAndNextWeek.concat(["2025-03-17..2025-03-23"])), 5000)
            verify(tile("12").selected)
        }

        function test_fewStripPagesExist() {
            open("2025-03-05T10:00")
            for (let i = 0; i < 8; ++i) {
                view.strip.flick(-4000, 0)
                tryCompare(view.strip, "moving", false, 5000)
            }
            verify(view.screen.stripOffset !== 0)
            let pages = 0
            const children = view.strip.contentItem.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].objectName.startsWith("weekPage"))
                    ++pages
            verify(pages <= 5, pages + " pages")
        }

        function test_thePickerThreeWeeksAhead() {
            open("2025-03-05T10:00")
            rowsReady(3)
            mouseClick(find("monthTitleButton"))
            compare(view.screen.dayPickerOpen, true)
            tryCompare(view.picker, "opened", true)
            compare(tab.weekRequests().length, 2)
            // The selected day leaves it open.
            mouseClick(find("day-2025-3-5", view.picker.contentItem))
            tab.advance(1)
            verify(view.screen.dayPickerOpen)
            mouseClick(find("day-2025-3-26", view.picker.contentItem))
            compare(view.screen.daySubtitle, "26 March 2025")
            compare(view.screen.stripOffset, 3)
            compare(view.strip.currentIndex, 29)
            tab.advance(0.17)
            verify(view.screen.dayPickerOpen)
            tab.advance(0.02)
            verify(!view.screen.dayPickerOpen)
            compare(view.screen.daySubtitle, "26 March 2025") // showWeek changed nothing
            rowsReady(3)
            // "Today" goes back and closes it the same way.
            view.screen.dayPickerOpen = true
            verify(find("todayButton", view.picker.contentItem).enabled)
            mouseClick(find("todayButton", view.picker.contentItem))
            compare(view.screen.dayTitle, "Today")
            verify(!find("todayButton", view.picker.contentItem).enabled)
            tab.advance(0.2)
            verify(!view.screen.dayPickerOpen)
        }

        function test_aFarDayWidensTheStrip() {
            open("2025-03-05T10:00")
            view.screen.pickDate(2026, 1, 7)
            compare(view.screen.stripOffset, 44)
            compare(view.screen.stripLast, 44)
            compare(view.strip.currentIndex, 44 + 26)
        }

        function test_reduceMotionPicker() {
            open("2025-03-05T10:00")
            compare(view.picker.transitionMs, 380)
            SystemPrefs.reduceMotion = true
            compare(view.picker.transitionMs, 200)
            compare(view.picker.transitionEasing, Easing.InOutQuad)
        }

        function test_placeholdersWhileTheWeekIsHeld() {
            tab.begin("2025-03-05T10:00", courses)
            tab.hold("/api/me/schedule")
            view = createTemporaryObject(viewComponent, root)
            tryCompare(view.screen, "dayContent", "loading", 5000)
            verify(find("dayLoading").visible)
            verify(!find("emptyDay").visible)
            tab.hold("")
            tryVerify(() => { tab.release(); return view.screen.dayContent === "rows" }, 5000)
        }

        function test_aFailedWeekAndItsRetry() {
            tab.begin("2025-03-05T10:00", courses)
            tab.faults('{"fail_weeks": ["2025-03-03"]}')
            view = createTemporaryObject(viewComponent, root)
            tryCompare(view.screen, "dayContent", "failed", 5000)
            const failed = find("weekFailed")
            verify(failed.visible)
            compare(find("message", failed).text, "Couldn't load this week.")
            verify(find("errorPill").visible)
            tab.faults('{}')
            mouseClick(find("actionButton", failed))
            rowsReady(3)
        }

        function test_theErrorPillsRetry() {
            tab.begin("2025-03-05T10:00", courses)
            tab.faults('{"fail_weeks": ["2025-03-10"]}')
            view = createTemporaryObject(viewComponent, root)
            tryVerify(() => view.screen.errorText !== "", 5000)
            rowsReady(3)
            tab.faults('{}')
            view.screen.retry()
            compare(view.screen.errorText, "")
            tryVerify(() => tab.weekRequests().length === 4, 5000)
        }

        function test_nothingYetThenTheDemo() {
            open("2025-03-05T10:00", [])
            tryCompare(view.screen, "dayContent", "empty", 5000)
            compare(view.screen.emptyMessage,
                    "Nothing in your schedule yet.\nAdd your courses from + — or fill a week with example lectures to try it out.")
            compare(view.screen.emptyActionTitle, "Use a demo timetable")
            // Every character is in the text face, none left to a font the machine may lack.
            const message = find("message", find("emptyDay"))
            compare(tab.missingGlyphs(message.text, message.font), "")
            verify(!find("demoBanner").visible)
            compare(find("menuDemo").text, "Use a demo timetable")
            mouseClick(find("actionButton", find("emptyDay")))
            tryCompare(view.screen, "demoActive", true, 5000)
            verify(find("demoBanner").visible)
            compare(find("menuDemo").text, "Clear demo timetable")
            tryCompare(view.screen, "dayContent", "rows", 5000)
            mouseClick(find("demoClear"))
            tryCompare(view.screen, "demoActive", false, 5000)
            tryCompare(view.screen, "dayContent", "empty", 5000)
        }

        function test_aRowOpensItsSheetAndGuides() {
            open("2025-03-05T10:05")
            rowsReady(3)
            tab.clearPending()
            mouseClick(row(0), 120, 20)
            verify(view.screen.sheetOpen)
            compare(find("sheetTitle").text, "Linear Algebra")
            compare(find("sheetCourseNumber").text, "401-0131-00L")
            tryVerify(() => view.screen.sheet.lecturers === "Anna Ammann, Ben Bauer", 5000)
            compare(view.screen.sheet.timeText,
                    "Wednesday 5 March, 08:15–10:00 · 1" + nbsp + "h" + nbsp + "45" + nbsp + "min")
            compare(view.screen.sheet.locationText, "HG E 01")
            mouseClick(find("sheetGuideButton"))
            verify(!view.screen.sheetOpen)
            compare(tab.selectedTab(), "navigate")
            compare(tab.pendingTitle(), "Linear Algebra")
            compare(tab.pendingRoomId(), "QHV.HG.E.01")

            // The row's own guide button guides without the sheet.
            tab.selectTab("schedule")
            tab.clearPending()
            mouseClick(find("rowGuideButton", row(1)).button)
            verify(!view.screen.sheetOpen)
            compare(tab.selectedTab(), "navigate")
            compare(tab.pendingTitle(), "Programming")
        }

        function test_aLectureWithoutCourseNumber() {
            tab.begin("2025-03-05T10:00", [])
            harness.answerPath("/api/me/schedule", 200, JSON.stringify([
                { title: "Open Lab", start: "2025-03-05T11:30:00Z", end: "2025-03-05T12:30:00Z",
                  room_id: "QHV.HG.E.02" },
                { title: "שיעור בערבית ארוך מאוד ".repeat(8), start: "2025-03-05T13:00:00Z",
                  end: "2025-03-05T12:00:00Z" }]))
            view = createTemporaryObject(viewComponent, root)
            rowsReady(2)
            harness.failPath("")
            // Only a room id: the guide button without a place text.
            verify(find("rowGuideButton", row(0)).visible)
            compare(row(0).locationText, "")
            mouseClick(row(0), 120, 20)
            compare(view.screen.sheet.courseNumber, "")
            compare(view.screen.sheet.lecturers, "")
            verify(!find("sheetCourseNumber").visible)
            verify(find("sheetGuideButton").visible)
            // An event that ends before it starts is drawn all the same.
            verify(row(1).height > 0)
        }

        function test_fortyLecturesScrollToTheLast() {
            tab.begin("2025-03-05T10:00", [])
            const day = []
            for (let i = 0; i < 40; ++i) {
                const start = new Date(Date.UTC(2025, 2, 5, 6, 0) + i * 15 * 60000)
                day.push({ title: "Lecture " + i, start: start.toISOString().replace(".000", ""),
                           end: new Date(start.getTime() + 15 * 60000).toISOString().replace(".000", "") })
            }
            harness.answerPath("/api/me/schedule", 200, JSON.stringify(day))
            view = createTemporaryObject(viewComponent, root)
            rowsReady(40)
            harness.failPath("")
            const list = find("dayList")
            const last = row(39)
            verify(last.mapToItem(list, 0, 0).y > list.height)
            for (let i = 0; i < 20 && !list.atYEnd; ++i) {
                list.flick(0, -6000)
                tryCompare(list, "moving", false, 5000)
            }
            verify(list.atYEnd)
            const bottom = last.mapToItem(list, 0, last.height).y
            verify(bottom > 0 && bottom <= list.height, "the last row's bottom at " + bottom)
        }

        function test_myCoursesGoBySwipeAndByRemove() {
            open("2025-03-05T10:00")
            mouseClick(find("addButton"))
            tryCompare(view.addMenu, "opened", true)
            mouseClick(find("menuAddCourses"))
            const sheet = find("courseSearchSheet")
            tryVerify(() => findChild(sheet, "mine-402-0043-00L") !== null, 5000) // the list loads
            const programming = find("mine-252-0027-00L", sheet)
            // The sheet has come to rest.
            let last = -1
            tryVerify(() => {
                const y = programming.mapToItem(view, 0, 0).y
                const still = y === last
                last = y
                return still
            }, 3000)
            // A finger swipes it to the left, past its "Remove", and it goes.
            const middle = programming.height / 2
            mousePress(programming, programming.width - 20, middle)
            for (let i = 1; i <= 10; ++i)
                mouseMove(programming, programming.width - 20 - i * 25, middle, 10)
            mouseRelease(programming, programming.width - 270, middle)
            tryVerify(() => tab.followed().indexOf("252-0027-00L") < 0, 5000)
            tryVerify(() => findChild(sheet, "mine-252-0027-00L") === null, 5000)
            compare(tab.followed().length, 3)
            // A screen reader removes through the row's "Remove" action.
            const physics = find("mine-402-0043-00L", sheet)
            const remove = find("removeAction", physics)
            compare(remove.Accessible.name, "Remove Physics")
            verify(tab.accessiblePress(remove))
            tryVerify(() => tab.followed().indexOf("402-0043-00L") < 0, 5000)
            tryVerify(() => findChild(sheet, "mine-402-0043-00L") === null, 5000)
            compare(tab.followed().length, 2)
        }

        function test_largeTextPutsTheStatusFirst() {
            open("2025-03-05T10:05")
            rowsReady(3)
            const status = find("statusSlot", row(1))
            const title = find("lectureTitle", row(1))
            verify(status.mapToItem(row(1), 0, 0).x > title.mapToItem(row(1), 0, 0).x)
            SystemPrefs.textScale = 1.65
            tryVerify(() => {
                const s = findChild(row(1), "statusSlot")
                const t = findChild(row(1), "lectureTitle")
                return s && t && s.mapToItem(row(1), 0, 0).y < t.mapToItem(row(1), 0, 0).y
            })
        }

        function test_courseSearchFromTheMenu() {
            open("2025-03-05T10:00")
            mouseClick(find("addButton"))
            tryCompare(view.addMenu, "opened", true)
            mouseClick(find("menuAddCourses"))
            verify(view.screen.showCourseSearch)
            const sheet = find("courseSearchSheet")
            const field = find("searchField", sheet)
            field.forceActiveFocus()
            keyClick(Qt.Key_L)
            const search = find("courseSearchContent", sheet).item.search
            compare(search.query, "l")
            verify(find("catalogueSection", sheet).visible)
            compare(find("message", find("noCourses", sheet)).text, "No courses found for “l”.")
            tab.advance(1)
            compare(harness.requests("/api/courses/search"), 0)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_N)
            tab.advance(0.35)
            tryVerify(() => search.results.length === 2, 5000)
            compare(harness.requests("/api/courses/search"), 1)
            mouseClick(find("addButton", find("result-401-0141-00L", sheet)))
            tryVerify(() => search.results[1].state === "added", 5000)
            mouseClick(find("doneButton", sheet))
            verify(!view.screen.showCourseSearch)
        }
    }
}
