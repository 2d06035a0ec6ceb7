// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The end of a free scan: its summary shows the scan's counts with "Another free scan" and
// "Done", and "Done" leaves the scan's screen.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: entryComponent
        ImproveAccuracyEntryView { width: 390; height: 844 }
    }

    TestCase {
        name: "FreeScanSummary"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function init() {
            contributeHarness.forgetOptions()
            contributeHarness.setAutoGrant(true)
            contributeHarness.setRadio(true)
            contributeHarness.configure(true, false)
        }

        function test_doneLeavesTheEndedScan() {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            entry.screen.startFreeScan()
            const cover = find(entry.coverTarget, "freeScanCover")
            tryVerify(() => cover.item !== null && cover.item.visible, 5000)
            const controller = entry.screen.controller
            controller.finish("completed")
            tryVerify(() => {
                contributeHarness.advance(0.5)
                return controller.phase === 5
            }, 10000)
            const done = find(cover.item, "summaryDone")
            tryVerify(() => done.visible, 5000)
            compare(find(cover.item, "anotherButton").text, "Another free scan")
            compare(find(cover.item, "tileValue_0").text, "0")
            // At the foot of the summary, perhaps below its fold: the button is pressed as a screen reader would.
            done.clicked()
            tryCompare(entry.screen, "showFree", false)
            compare(controller.phase, 0)
        }
    }
}
