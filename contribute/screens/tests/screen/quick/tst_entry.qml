// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: entryComponent
        ImproveAccuracyEntryView { width: 390; height: 844 }
    }

    TestCase {
        name: "ImproveAccuracyEntry"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function test_firstLaunchWaitsForConsent() {
            const entry = createTemporaryObject(entryComponent, root)
            verify(entry.screen.ready)
            compare(find(entry, "consentSwitch").checked, false)
            compare(find(entry, "guidedWalkButton").enabled, false)
            compare(find(entry, "freeScanButton").enabled, false)
            compare(find(entry, "freeScanButton").text, "Start free scan on HG E")
            compare(find(entry, "pendingPill").visible, false)
            compare(find(entry, "planError").visible, false)
            verify(find(entry, "liftsAndStairsRow").visible)
            compare(entry.screen.recorderRunning, false)
        }

        function test_consentEnablesTheStartsAndTheSensorCheck() {
            const entry = createTemporaryObject(entryComponent, root)
            mouseClick(find(entry, "consentSwitch"))
            tryCompare(entry.screen, "consent", true)
            verify(find(entry, "guidedWalkButton").enabled)
            verify(find(entry, "freeScanButton").enabled)
            verify(entry.screen.recorderRunning)
            verify(find(entry, "locationRow").text !== "")
            entry.screen.consent = false
        }

        function test_leaderboardShowsAtMostTenRows() {
            const entry = createTemporaryObject(entryComponent, root)
            const list = find(entry, "leaderboard")
            tryVerify(() => list.visible, 5000)
            verify(list.shown.length <= 10)
            compare(list.shown.length, Math.min(10, entry.screen.leaderboard.length))
        }
    }
}
