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

    Component {
        id: openedComponent
        ImproveAccuracyEntryView { width: 390; height: 844; environment: contributeHarness.opener }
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

        // Scrolls the entry page until `item` shows, then clicks it.
        function tap(entry, item) {
            const page = find(entry, "entryPage")
            const y = item.mapToItem(page.contentItem, 0, 0).y
            page.contentY = Math.max(0, Math.min(y - 100, page.contentHeight - page.height))
            mouseClick(item)
        }

        function init() {
            contributeHarness.forgetOptions()
            contributeHarness.planWalks("walk")
            contributeHarness.setAutoGrant(true)
            contributeHarness.setRadio(true)
        }

        function test_twoQuickTapsPlanOnceAndThePlannedWalkCoversTheWindow() {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            const button = find(entry, "guidedWalkButton")
            tap(entry, button)
            compare(button.text, "Planning a walk…")
            verify(!button.enabled)
            tap(entry, button)
            const cover = find(entry.coverTarget, "missionCover")
            tryVerify(() => cover.item !== null && cover.item.visible, 5000)
            compare(contributeHarness.plans(), 1)
            compare(button.text, "Find a walk near me")
            mouseClick(find(cover.item, "missionClose"))
            tryCompare(entry.screen, "showMission", false)
            entry.screen.controller.reset()
        }

        function test_aRefusedPlanShowsItsMessageAndRetryPlansAgain() {
            contributeHarness.planWalks("message")
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            tap(entry, find(entry, "guidedWalkButton"))
            const pill = find(entry, "planError")
            tryVerify(() => pill.visible, 5000)
            compare(pill.message, "No walk available right now.")
            compare(contributeHarness.plans(), 1)
            pill.retry()
            tryVerify(() => contributeHarness.plans() === 2, 5000)
            compare(find(entry.coverTarget, "missionCover").active, false)
        }

        function test_locationRowAndItsButton() {
            contributeHarness.setAutoGrant(false)
            contributeHarness.setAuthorization("notDetermined")
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            const row = find(entry, "locationRow")
            const action = find(entry, "sensorActionButton")
            compare(row.text, "Location permission needed")
            compare(action.visible, false)
            contributeHarness.setAuthorization("denied")
            compare(row.text, "Location is off for Quorvane")
            compare(action.text, "Open Settings")
            const opened = contributeHarness.settingsOpened()
            tap(entry, action)
            compare(contributeHarness.settingsOpened(), opened + 1)
            contributeHarness.setAuthorization("whenInUse")
            compare(row.text, "Turn on Precise Location")
            compare(action.text, "Allow precise location")
            tap(entry, action)
            tryCompare(row, "text", "Precise location on", 5000)
            compare(row.ok, true)
            compare(action.visible, false)
            compare(contributeHarness.settingsOpened(), opened + 1)
        }

        function test_radioAndBeaconRows_data() {
            return [
                { tag: "on, none heard", radio: true, beacons: 0, bluetooth: "Bluetooth on", button: "", heard: "No QHV beacons heard yet (go inside a building)", ok: false },
                { tag: "on, one heard", radio: true, beacons: 1, bluetooth: "Bluetooth on", button: "", heard: "1 QHV beacon heard", ok: true },
                { tag: "off, five heard", radio: false, beacons: 5, bluetooth: "Bluetooth is off", button: "Open Settings", heard: "5 QHV beacons heard", ok: true },
            ]
        }
        function test_radioAndBeaconRows(data) {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            contributeHarness.setRadio(data.radio)
            contributeHarness.hearBeacons(data.beacons)
            compare(find(entry, "bluetoothRow").text, data.bluetooth)
            compare(find(entry, "bluetoothRow").ok, data.radio)
            // Under the Bluetooth row, the way to turn the radio on.
            const button = find(entry, "bluetoothActionButton")
            compare(button.visible, data.button !== "")
            if (button.visible) {
                compare(button.text, data.button)
                const opened = contributeHarness.settingsOpened()
                tap(entry, button)
                compare(contributeHarness.settingsOpened(), opened + 1)
            }
            tryCompare(find(entry, "beaconRow"), "text", data.heard, 5000)
            compare(find(entry, "beaconRow").ok, data.ok)
        }

        function test_aChosenFloorScrollsIntoTheStrip() {
            const entry = createTemporaryObject(entryComponent, root)
            const picker = find(entry, "floorPickerCard").model
            tryVerify(() => !picker.loading && picker.chips.length >= 3, 5000)
            const last = picker.chips[picker.chips.length - 1].id
            picker.choose(last)
            const chip = find(entry, "chip_" + last)
            tryVerify(() => chip.selected, 5000)
            const strip = chip.parent.parent.parent
            // Laid out past the strip's right edge, it is scrolled to.
            tryVerify(() => chip.x > strip.width, 5000)
            tryVerify(() => chip.x >= strip.contentX && chip.x + chip.width <= strip.contentX + strip.width + 0.5, 5000)
        }

        function test_anOpenersEnvironmentServesTheScreen() {
            const before = contributeHarness.openerRequests("GET /api/v2/leaderboard")
            const entry = createTemporaryObject(openedComponent, root)
            const list = find(entry, "leaderboard")
            tryVerify(() => list.visible, 5000)
            compare(contributeHarness.openerRequests("GET /api/v2/leaderboard"), before + 1)
            compare(entry.screen.leaderboard.length, 11)
            compare(list.shown.length, 10)
            verify(find(list, "leader_9") !== null)
            compare(find(list, "leader_10"), null)

            const asked = contributeHarness.positionAsked()
            entry.screen.consent = true
            tap(entry, find(entry, "guidedWalkButton"))
            tryVerify(() => find(entry, "planError").visible, 5000)
            compare(find(entry, "planError").message, "Nothing to walk here.")
            compare(contributeHarness.openerRequests("POST /api/v2/missions/plan"), 1)
            compare(contributeHarness.plans(), 0)
            verify(contributeHarness.positionAsked() > asked)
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
