// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The entry screen as its openers make it: the navigate tab (no environment, the shared
// interface), an opener with its own environment, a program without the app model or on a
// device whose camera cannot track the world; the parts still uploading; leaving it.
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
    Loader {
        id: sheet
        width: 390
        height: 844
        active: false
        sourceComponent: entryComponent
    }

    TestCase {
        name: "ContributeOpeners"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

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
            contributeHarness.configure(true, false)
            contributeHarness.shareInterface(false)
            verify(contributeHarness.setPending(0))
        }

        function test_pendingParts_data() {
            return [
                { tag: "none", count: 0, shown: false, text: "" },
                { tag: "one", count: 1, shown: true, text: "1 part of earlier walks still uploading" },
                { tag: "two", count: 2, shown: true, text: "2 parts of earlier walks still uploading" },
            ]
        }
        function test_pendingParts(data) {
            verify(contributeHarness.setPending(data.count))
            const entry = createTemporaryObject(entryComponent, root)
            const pill = find(entry, "pendingPill")
            tryCompare(entry.screen, "pendingChunks", data.count, 5000)
            compare(pill.visible, data.shown)
            compare(pill.text, data.text)
        }

        function test_theNavigateTabOpensItOnTheSharedInterface() {
            contributeHarness.shareInterface(true)
            const before = contributeHarness.sharedRequests("GET /api/v2/leaderboard")
            // As the navigate tab fills its slot: no environment of its own.
            const entry = createTemporaryObject(entryComponent, root)
            const list = find(entry, "leaderboard")
            tryVerify(() => list.visible, 5000)
            compare(contributeHarness.sharedRequests("GET /api/v2/leaderboard"), before + 1)
            compare(list.shown.length, 2)
            tryVerify(() => find(entry, "liftsAndStairsRow").visible)
            compare(contributeHarness.huntSource(entry.screen), "shared")
            entry.screen.consent = true
            tap(entry, find(entry, "guidedWalkButton"))
            tryVerify(() => find(entry, "planError").visible, 5000)
            compare(find(entry, "planError").message, "Shared: nothing to walk.")
            compare(contributeHarness.plans(), 0)
        }

        function test_anOpenersEnvironmentReachesTheHunt() {
            contributeHarness.shareInterface(true)
            const entry = createTemporaryObject(openedComponent, root)
            tryVerify(() => find(entry, "leaderboard").visible, 5000)
            compare(contributeHarness.huntSource(entry.screen), "opener + position")
            tap(entry, find(entry, "beaconHuntRow"))
            tryCompare(entry, "depth", 2)
            compare(entry.currentItem.inner, entry.beaconHuntView)
        }

        function test_withoutTheAppModel() {
            contributeHarness.configure(false, false)
            const entry = createTemporaryObject(entryComponent, root)
            verify(entry.screen.ready)
            compare(entry.screen.hasAppModel, false)
            compare(find(entry, "liftsAndStairsRow").visible, false)
            const stepFree = find(entry, "stepFreeSwitch")
            compare(stepFree.enabled, false)
            tap(entry, stepFree)
            compare(entry.screen.stepFree, false)
        }

        function test_cameraOptionsFollowWorldTracking_data() {
            return [
                { tag: "tracking", tracking: true },
                { tag: "no world tracking", tracking: false },
            ]
        }
        function test_cameraOptionsFollowWorldTracking(data) {
            contributeHarness.configure(true, data.tracking)
            const entry = createTemporaryObject(entryComponent, root)
            compare(entry.screen.worldTracking, data.tracking)
            compare(find(entry, "cameraAssistSwitch").visible, data.tracking)
            compare(find(entry, "lidarSwitch").visible, data.tracking)
            compare(entry.screen.controller.arEnabled, data.tracking)
        }

        function test_leavingStopsTheSensors() {
            sheet.active = true
            sheet.item.screen.consent = true
            verify(contributeHarness.sensorsRecording())
            sheet.active = false
            compare(contributeHarness.sensorsRecording(), false)
        }

        function test_aShownWalkKeepsTheSensorsOnWhenTheScreenGoesAway() {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            tap(entry, find(entry, "guidedWalkButton"))
            const cover = find(entry.coverTarget, "missionCover")
            tryVerify(() => cover.item !== null && cover.item.visible, 5000)
            entry.screen.disappear()
            verify(contributeHarness.sensorsRecording())
            mouseClick(find(cover.item, "missionClose"))
            tryCompare(entry.screen, "showMission", false)
            entry.screen.disappear()
            compare(contributeHarness.sensorsRecording(), false)
            entry.screen.controller.reset()
        }
    }
}
