// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The guided walk screen on a walk the dev server plans: the briefing, the stops with the big
// button and its tap guard on the app's manual clock, "Can't get there" with a reason and the
// detour's new route, the stop dialog, the summary with the note to the map team and "Done",
// and closing from the briefing.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: entryComponent
        ImproveAccuracyEntryView { width: 390; height: 844 }
    }

    TestCase {
        name: "MissionScreen"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function init() {
            contributeHarness.forgetOptions()
            contributeHarness.planWalks("walk")
            contributeHarness.setAutoGrant(true)
            contributeHarness.setRadio(true)
            contributeHarness.configure(true, false)
        }

        // The walk screen over a planned walk, in its briefing.
        function plannedWalk() {
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.consent = true
            entry.screen.planWalk()
            const cover = find(entry.coverTarget, "missionCover")
            tryVerify(() => cover.item !== null && cover.item.phase === 2, 5000)
            return { entry: entry, mission: cover.item }
        }

        function startedWalk() {
            const walk = plannedWalk()
            mouseClick(find(walk.mission, "missionStart"))
            tryCompare(walk.mission, "phase", 3)
            contributeHarness.advance(2)
            return walk
        }

        function cleanup() {
            contributeHarness.advance(3)
        }

        function test_briefingThenStopsWithTheTapGuard() {
            const walk = plannedWalk()
            const m = walk.mission
            verify(/^\d+ m · \d+ checkpoints · about \d+ min$/.test(find(m, "missionBriefingLine").text),
                find(m, "missionBriefingLine").text)
            compare(find(m, "missionProgress").visible, false)
            // Starting builds the walk's body alone, never the summary on the way.
            const body = find(m, "missionBody")
            const loaded = []
            const noteLoad = () => loaded.push(body.item.objectName)
            body.loaded.connect(noteLoad)
            mouseClick(find(m, "missionStart"))
            tryCompare(m, "phase", 3)
            body.loaded.disconnect(noteLoad)
            compare(loaded, ["missionWalk"])
            const controller = walk.entry.screen.controller
            const total = m.model.total
            // Starting may confirm the stop the walk starts at.
            const first = controller.nextIndex
            verify(total >= first + 2)
            compare(find(m, "missionCounter").text, first + "/" + total)
            contributeHarness.advance(2)
            const label = find(m, "missionBigLabel")
            verify(label.text.startsWith("I'm at "), label.text)
            compare(find(m, "missionUndo").enabled, first >= 2)
            mouseClick(find(m, "missionBigButton"))
            compare(controller.nextIndex, first + 1)
            // A second tap at once is refused and asks to hold.
            mouseClick(find(m, "missionBigButton"))
            compare(controller.nextIndex, first + 1)
            compare(label.text, "Hold to confirm")
            contributeHarness.advance(2)
            verify(label.text !== "Hold to confirm")
            mouseClick(find(m, "missionBigButton"))
            compare(controller.nextIndex, first + 2)
            compare(find(m, "missionCounter").text, (first + 2) + "/" + total)
            verify(find(m, "missionUndo").enabled)
            controller.reset()
        }

        // The look is set just after the screen: the rooms still come in the later look.
        function test_roomsComeInEveryLook_data() {
            return [
                { tag: "light", appearance: ThemeStore.Light, parchment: false },
                { tag: "dark", appearance: ThemeStore.Dark, parchment: false },
                { tag: "parchment", appearance: ThemeStore.Light, parchment: true },
            ]
        }

        function test_roomsComeInEveryLook(data) {
            ThemeStore.appearance = data.appearance
            ThemeStore.setMarauder(data.parchment)
            const m = plannedWalk().mission
            tryVerify(() => m.model.unitsRevision > 0 && !m.model.unitsLoading, 5000)
            verify(m.model.unitCount > 0)
            ThemeStore.appearance = ThemeStore.Light
            ThemeStore.setMarauder(false)
        }

        function test_cantGetThereReportsAndCloses() {
            const walk = startedWalk()
            const m = walk.mission
            mouseClick(find(m, "missionCantGetThere"))
            const sheet = find(m, "blockedSheet")
            tryCompare(sheet, "open", true)
            // Taps land once the sheet has slid up.
            tryVerify(() => Math.abs(sheet.panel.y - (sheet.height - sheet.panel.height)) < 0.5, 5000)
            const submit = find(sheet, "blockedSubmit")
            compare(submit.enabled, false)
            compare(submit.text, "Report & find another way")
            mouseClick(find(sheet, "reason_crowded"))
            mouseClick(find(sheet, "reason_other"))
            verify(find(sheet, "reason_other").chosen)
            verify(!find(sheet, "reason_crowded").chosen)
            verify(submit.enabled)
            const spinner = find(sheet, "blockedSpinner")
            verify(!spinner.visible)
            mouseClick(submit)
            // Until the server answers, the button says so beside a spinner in its ink.
            verify(spinner.visible)
            compare(submit.text, "Finding another way…")
            verify(Qt.colorEqual(spinner.color, submit.foreground))
            tryCompare(sheet, "open", false, 5000)
            compare(walk.entry.screen.controller.reportsCount, 1)
            // The server's detour replaces the walk, and the message pill says so; a tap on it
            // puts it away.
            const pill = find(m, "pill_message")
            tryVerify(() => pill !== null && pill.visible, 5000)
            verify(/^New route: \d+ m\. Continue from here\.$/.test(pill.text), pill.text)
            mouseClick(pill)
            compare(walk.entry.screen.controller.message, "")
            walk.entry.screen.controller.reset()
        }

        function test_stopDialogKeepsGoingOrStops() {
            const walk = startedWalk()
            const m = walk.mission
            mouseClick(find(m, "missionStop"))
            const dialog = find(m, "missionStopDialog")
            tryCompare(dialog, "open", true)
            dialog.cancelled()
            compare(m.phase, 3)
            mouseClick(find(m, "missionStop"))
            dialog.confirmed()
            // The summary comes once the server has the walk; the clock does not have to move.
            tryCompare(m, "phase", 5, 5000)
            verify(find(m, "missionClose").visible)
            const summary = find(m, "missionSummary")
            verify(find(summary, "summaryLine").text !== "")
            // The note to the map team on the walk just ended, then "Done" leaves the screen.
            const panel = find(summary, "tourFeedbackPanel")
            verify(panel !== null && panel.visible)
            const done = find(summary, "summaryDone")
            verify(done.visible)
            // At the foot of the summary, perhaps below its fold: the button is pressed as a screen reader would.
            done.clicked()
            tryCompare(walk.entry.screen, "showMission", false)
            compare(walk.entry.screen.controller.phase, 0)
        }

        function test_closingTheBriefingDropsTheWalk() {
            const walk = plannedWalk()
            mouseClick(find(walk.mission, "missionClose"))
            tryCompare(walk.entry.screen, "showMission", false)
            compare(walk.entry.screen.controller.phase, 0)
            compare(walk.entry.screen.controller.hasMission, false)
        }
    }
}
