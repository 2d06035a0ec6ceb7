// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Timetable

// Filling the schedule tab from files: a calendar file sent to the dev server, and a timetable
// screenshot read on the device (the recogniser plays the sample's line fixture) into the
// review sheet. The files come from a scripted chooser; the tab's clock moves by hand.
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
        name: "ScheduleImports"
        when: windowShown

        property var view: null
        readonly property string icsPath: "/api/me/courses/ics"
        readonly property string searchPath: "/api/courses/search"

        function cleanup() {
            view = null
            tab.failPath("", 0)
        }

        function open(lines) {
            verify(tab.readLines(lines === undefined ? "" : lines))
            tab.begin("2025-03-05T10:05:30", [])
            verify(tab.useSampleCatalogue())
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            // A week answer that lands later would clear the error under test.
            tryVerify(() => tab.weekRequests().length > 0 && tab.weeksSettled(view.screen), 5000)
            return view
        }
        function find(name, parentItem) {
            const item = findChild(parentItem || view, name)
            verify(item !== null, "no " + name)
            return item
        }
        function menuItem(name) {
            for (let i = 0; i < view.addMenu.count; ++i) {
                const item = view.addMenu.itemAt(i)
                if (item && item.objectName === name)
                    return item
            }
            fail("no menu entry " + name)
        }
        function imports() {
            return view.screen.imports
        }
        function importCalendar(path) {
            tab.pick(path)
            imports().importCalendar()
        }
        function scan(path) {
            tab.pick(path)
            imports().scanScreenshot()
        }
        function review() {
            tryVerify(() => imports().review !== null, 10000, "no review sheet")
            tryCompare(imports().review, "loading", false, 10000)
            return imports().review
        }

        function test_anAcceptedCalendar() {
            open()
            importCalendar(tab.sample("calendars/zurich-weekly.ics"))
            tryCompare(imports(), "toast", "Calendar imported", 10000)
            compare(find("toastPill").text, "Calendar imported")
            compare(tab.feedbackLog(), ["notify success"])
            compare(tab.followed().sort(), ["227-1001-00L", "252-1008-00L"])
            tryCompare(view.screen, "dayContent", "rows", 5000)
            tab.advance(2.4)
            compare(imports().toast, "Calendar imported")
            tab.advance(0.2)
            compare(imports().toast, "")
            verify(!find("toastPill").visible)
        }

        function test_aRejectedCalendar() {
            open()
            importCalendar(tab.sample("calendars/broken.ics"))
            tryVerify(() => view.screen.errorText.startsWith("Import failed: "), 10000)
            compare(imports().toast, "")
            compare(tab.feedbackLog(), [])
        }

        function test_unreadableFiles_data() {
            return [{ tag: "a folder" }, { tag: "a named pipe" }, { tag: "3 MB" }]
        }
        function test_unreadableFiles(data) {
            open()
            const path = data.tag === "a folder" ? tab.folder()
                : data.tag === "a named pipe" ? tab.makeFifo("pipe.ics")
                : tab.writeFile("big.ics", "BEGIN:VCALENDAR\r\n", 3 * 1024 * 1024)
            verify(path !== "")
            importCalendar(path)
            tryVerify(() => view.screen.errorText.startsWith("Couldn't read the file: "), 5000)
            compare(tab.requests(icsPath), 0)
        }

        function test_theChooserFailsOrIsCancelled() {
            open()
            importCalendar("")
            wait(0)
            tryCompare(imports(), "picking", false)
            compare(view.screen.errorText, "")
            scan("")
            tryCompare(imports(), "picking", false)
            compare(view.screen.errorText, "")
            verify(imports().review === null)
            tab.pickFails("The chooser is not available.")
            imports().importCalendar()
            tryCompare(view.screen, "errorText", "The chooser is not available.")
        }

        function test_aScreenshotIntoTheSheetAndAdded() {
            open("shots/light-de.lines.json")
            verify(menuItem("menuScanScreenshot").enabled)
            scan(tab.sample("shots/light-de.png"))
            tryCompare(imports(), "ocrRunning", true, 5000)
            verify(find("readingMark").visible)
            verify(!menuItem("menuScanScreenshot").enabled)
            const r = review()
            verify(!imports().ocrRunning)
            verify(!find("readingMark").visible)
            verify(find("reviewSheet").open)
            // Every lecture the sample shows is on a row, with its room.
            const slots = r.items.map(i => i.slots.join(" | ")).join(" | ")
            for (const room of tab.expectedRooms("shots/light-de.expected.json"))
                verify(slots.indexOf(room) >= 0, room + " in " + slots)
            verify(r.items.every(i => i.matched === i.checked))

            // Two ticked rows only, then "Add 2": two additions, the sheet closes, the week shows them.
            const keep = r.items.filter(i => i.matched).slice(0, 2)
            const kept = keep.map(i => i.id)
            for (const item of r.items)
                if (item.checked && kept.indexOf(item.id) < 0)
                    r.toggleRow(item.id)
            compare(find("reviewAdd").contentItem.text, "Add 2")
            find("reviewAdd").clicked()
            tryVerify(() => imports().review === null, 10000)
            // The server follows exactly those two; the week shows their lectures.
            compare(tab.followed().sort(), keep.map(i => i.numberLine).sort())
            tryVerify(() => tab.weeksSettled(view.screen), 5000)
            compare(tab.feedbackLog().filter(e => e === "notify success").length, 1)
        }

        function test_theSheetsButtons() {
            open("shots/light-de.lines.json")
            scan(tab.sample("shots/light-de.png"))
            const r = review()
            const add = find("reviewAdd")
            for (const item of r.items)
                if (item.checked)
                    r.toggleRow(item.id)
            compare(add.contentItem.text, "Add 0")
            verify(!add.enabled)
            r.toggleRow(r.items[0].id)
            verify(add.enabled)

            // Refused: the sheet stays with its ticks.
            tab.failPath("/api/me/courses", 500)
            add.clicked()
            tryVerify(() => tab.requests("/api/me/courses") > 0, 5000)
            tryCompare(r, "adding", false, 5000)
            verify(imports().review === r)
            compare(add.contentItem.text, "Add 1")
            verify(add.enabled)

            // Held: "Adding…" and no second press; answered: the sheet closes.
            tab.failPath("", 0)
            tab.hold("/api/me/courses")
            add.clicked()
            compare(add.contentItem.text, "Adding…")
            verify(!add.enabled)
            tryVerify(() => tab.held() > 0, 5000)
            tab.hold("")
            tab.release()
            tryVerify(() => imports().review === null, 10000)
        }

        // A course the catalogue does not know stays unticked whatever the sheet is asked: a
        // tap (which shows no press either) or a screen reader's press; it does not offer
        // itself as a check box.
        function test_anUnmatchedRowCannotBeTicked() {
            open("shots/light-de.lines.json")
            verify(tab.useSampleCatalogue("Algorithms"))
            scan(tab.sample("shots/light-de.png"))
            const r = review()
            const at = r.items.findIndex(i => !i.matched)
            verify(at >= 0, "the sample reads a course the catalogue lacks")
            // The row on screen (rows replaced on a change linger a moment outside the list).
            const rows = find("reviewRows").parent.children
            let row = null
            for (let i = 0; i < rows.length; ++i)
                if (rows[i].row !== undefined && rows[i].row.id === r.items[at].id)
                    row = rows[i]
            verify(row !== null)
            const list = find("reviewList")
            waitForRendering(list) // the rows laid out
            list.contentY = Math.max(0, Math.min(row.mapToItem(list.contentItem, 0, 0).y, list.contentHeight - list.height))
            tryVerify(() => find("reviewSheet").open && !list.moving)
            const title = find("reviewAdd").contentItem.text
            mousePress(row)
            verify(!row.down, "an unmatched row shows no press")
            mouseRelease(row)
            tab.accessiblePress(row)
            verify(!r.items[at].checked)
            compare(find("reviewAdd").contentItem.text, title)
            compare(tab.feedbackLog().filter(e => e === "selection").length, 0)
            verify(!row.Accessible.checkable)
        }

        function test_cancelEndsTheLookups() {
            open("shots/light-de.lines.json")
            tab.hold("/api/courses/search")
            scan(tab.sample("shots/light-de.png"))
            tryVerify(() => imports().review !== null, 10000)
            tryVerify(() => tab.held() > 0, 5000)
            verify(find("reviewLoading").visible)
            const searches = tab.requests(searchPath)
            find("reviewCancel").clicked()
            verify(imports().review === null)
            tab.hold("")
            tab.release()
            tab.advance(1)
            compare(tab.requests(searchPath), searches)
        }

        function test_theErrorPillsRetryReadsNothing() {
            open("shots/light-de.lines.json")
            scan(tab.writeFile("week.png", "BEGIN:VCALENDAR"))
            tryCompare(view.screen, "errorText", "Couldn't load the screenshot.", 5000)
            const weeks = tab.weekRequests().length
            view.screen.retry()
            tryVerify(() => tab.weekRequests().length > weeks, 5000)
            verify(!imports().ocrRunning)
            verify(imports().review === null)
        }

        function test_theSamePictureTwiceReadsTwice() {
            open("shots/light-de.lines.json")
            scan(tab.sample("shots/light-de.png"))
            const first = review()
            find("reviewCancel").clicked()
            tryVerify(() => imports().review === null)
            scan(tab.sample("shots/light-de.png"))
            const second = review()
            verify(second !== first)
        }

        function test_picturesThatAreNoScreenshot_data() {
            return [{ tag: "no image" }, { tag: "41 Mpx announced" }]
        }
        function test_picturesThatAreNoScreenshot(data) {
            open("shots/light-de.lines.json")
            scan(data.tag === "no image" ? tab.writeFile("week.png", "BEGIN:VCALENDAR")
                                         : tab.writePngHeader("huge.png", 6500, 6400))
            tryCompare(view.screen, "errorText", "Couldn't load the screenshot.", 5000)
            verify(!imports().ocrRunning)
            verify(imports().review === null)
        }

        function test_theVenueFailingStillReads() {
            tab.failPath("/api/bundles", 500)
            open("shots/light-de.lines.json")
            scan(tab.sample("shots/light-de.png"))
            verify(review().items.length > 0)
        }
    }
}
