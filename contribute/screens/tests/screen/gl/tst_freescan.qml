// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The free scan from the entry screen's button to its summary, with the map drawn: the floor's
// rooms from the server, real clicks on the map counted only once the double-tap time has
// passed on the app's clock, a double click that zooms and records nothing, the reminders as
// the clock runs, "Stop" ending at once and "Finish and upload" asking first.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: entryComponent
        ImproveAccuracyEntryView { width: 390; height: 844 }
    }

    TestCase {
        name: "FreeScanJourney"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function init() {
            contributeHarness.forgetOptions()
            contributeHarness.setAutoGrant(true)
            contributeHarness.setRadio(true)
        }

        // The entry screen with consent, its free-scan button tapped; the scan's screen once
        // its map has loaded its style.
        function openFreeScan() {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            const page = find(entry, "entryPage")
            const button = find(entry, "freeScanButton")
            const y = button.mapToItem(page.contentItem, 0, 0).y
            page.contentY = Math.max(0, Math.min(y - 100, page.contentHeight - page.height))
            mouseClick(button)
            const cover = find(entry.coverTarget, "freeScanCover")
            tryVerify(() => cover.item !== null && cover.item.visible, 5000)
            const scan = cover.item
            const map = find(scan, "freeScanMap")
            tryVerify(() => map.styleLoaded, 5000)
            return { entry: entry, scan: scan, map: map, model: scan.model }
        }

        // A click at a fraction of the map's size, then the clock past the double-tap time.
        function tapMap(map, fx, fy) {
            mouseClick(map, map.width * fx, map.height * fy)
            contributeHarness.advance(0.31)
        }

        function pillTexts(model) { return model.pills.map(p => p.text) }

        function test_tapsOnTheMapAreCountedOnceNoSecondTapFollows() {
            const s = openFreeScan()
            // Nothing tapped yet.
            compare(pillTexts(s.model), ["Tap the map where you stand to start"])
            compare(find(s.scan, "freeScanUndo").enabled, false)
            compare(find(s.scan, "freeScanFinish").enabled, false)
            compare(find(s.scan, "freeScanShowAll").visible, false)
            compare(find(s.scan, "tileStretch").value, "—")
            // The floor's rooms, once, from the server.
            tryVerify(() => s.model.unitsRevision === 1, 5000)
            verify(s.model.unitCount > 0)

            mouseClick(s.map, s.map.width * 0.3, s.map.height * 0.35)
            contributeHarness.advance(0.2)
            compare(s.model.taps, 0, "a click waits for the double-tap time")
            contributeHarness.advance(0.11)
            compare(s.model.taps, 1)
            compare(s.model.pills.length, 0)
            compare(find(s.scan, "freeScanFinish").enabled, false)
            compare(find(s.scan, "freeScanShowAll").visible, false)

            contributeHarness.doubleClick(s.map, s.map.width * 0.5, s.map.height * 0.7)
            contributeHarness.advance(1)
            compare(s.model.taps, 1, "a double click zooms and records nothing")

            tapMap(s.map, 0.7, 0.6)
            compare(s.model.taps, 2)
            verify(/^\d+ m$/.test(find(s.scan, "tileStretch").value), find(s.scan, "tileStretch").value)
            verify(find(s.scan, "freeScanFinish").enabled)
            const showAll = find(s.scan, "freeScanShowAll")
            verify(showAll.visible)
            mouseClick(showAll)
            compare(s.model.overviewRequest, 1)
            contributeHarness.advance(0.31)
            compare(s.model.taps, 2, "the button is no map tap")

            mouseClick(find(s.scan, "freeScanUndo"))
            compare(s.model.taps, 1)
            compare(s.model.unitsRevision, 1, "the rooms load once per floor and look")

            // "Stop" ends the scan at once, as aborted; the summary follows.
            mouseClick(find(s.scan, "freeScanStop"))
            verify(s.model.ended)
            compare(find(s.scan, "freeScanFinishDialog").open, false)
            tryVerify(() => {
                contributeHarness.advance(1)
                return contributeHarness.finishStatuses().indexOf("aborted") >= 0
            }, 10000)
        }

        function test_finishAsksFirstThenCompletes() {
            const s = openFreeScan()
            tapMap(s.map, 0.3, 0.35)
            tapMap(s.map, 0.6, 0.55)
            compare(s.model.taps, 2)
            const dialog = find(s.scan, "freeScanFinishDialog")
            mouseClick(find(s.scan, "freeScanFinish"))
            verify(dialog.open)
            compare(find(dialog, "confirmationTitle").text, "Finish this free scan?")
            mouseClick(find(dialog, "cancelButton"))
            verify(!dialog.open)
            verify(s.model.recording, "\"Keep scanning\" only closes the question")

            mouseClick(find(s.scan, "freeScanFinishButton"))
            verify(dialog.open)
            mouseClick(find(dialog, "confirmButton"))
            verify(!dialog.open)
            verify(s.model.ended)
            tryVerify(() => {
                contributeHarness.advance(1)
                return contributeHarness.finishStatuses().indexOf("completed") >= 0
            }, 10000)
            verify(contributeHarness.finishStatuses().indexOf("aborted") < 0)
            // The summary on the scan's screen is the free scan's, with its counts and buttons,
            // once the upload's waits on the clock are over.
            const another = find(s.scan, "anotherButton")
            tryVerify(() => {
                contributeHarness.advance(1)
                return another.visible
            }, 10000)
            compare(another.text, "Another free scan")
            verify(find(s.scan, "summaryDone").visible)
        }

        // The reminders follow the app's clock: the amber one after a minute without a tap, the
        // long-gap one after 150 s, the red one while no beacon is heard; a late tap is taken and
        // ends the reminder.
        function test_remindersFollowTheClock() {
            const s = openFreeScan()
            tapMap(s.map, 0.3, 0.35)
            contributeHarness.advance(61)
            compare(pillTexts(s.model), ["No beacons: check Bluetooth / Precise Location",
                                         "Tap where you are now (at least every 1–2 min)"])
            compare(find(s.scan, "freeScanElapsed").text, "1:01")
            contributeHarness.advance(90)
            verify(pillTexts(s.model)[1].startsWith("More than 2½ min since your last tap"))
            contributeHarness.hearBeacons(3)
            tryCompare(find(s.scan, "tileBeacons"), "value", "3")
            tapMap(s.map, 0.6, 0.55)
            compare(s.model.taps, 2, "a late tap is taken")
            verify(pillTexts(s.model).every(text => text.indexOf("your last tap") < 0
                                                 && text.indexOf("Tap where you are") < 0))
            mouseClick(find(s.scan, "freeScanStop"))
        }
    }
}
