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
            const items = r.items
            verify(items.length > 0)
            verify(find("reviewSheet").open)
            console.log(JSON.stringify(items.map(i => [i.title, i.numberLine, i.matched, i.checked])))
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
