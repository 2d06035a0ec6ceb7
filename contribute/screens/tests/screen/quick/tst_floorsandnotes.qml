// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The floor picker on the coverage the opener's interface answers, and the note to the map
// team with the dev server judging it on the app's manual clock.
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
    Component {
        id: panelComponent
        TourFeedbackPanel { width: 358; startOpen: true }
    }

    TestCase {
        name: "ContributeFloorsAndNotes"
        when: windowShown

        readonly property string coverage: JSON.stringify({ auto_level: "QHV.HG.1", levels: [
            { level_id: "QHV.HG.E", name: "E", pct: 42, open_m: 130, transitions_to: ["QHV.HG.1"] },
            { level_id: "QHV.HG.1", name: "1", pct: "57.9" },
            { level_id: 3, pct: 140 },
            { level_id: "QHV.HG.U", name: "U", pct: -20, open_m: 5 },
            { name: "no id" },
            { level_id: true },
        ] })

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
            contributeHarness.answerCoverage(200, coverage)
        }

        // The floor picker once its chips are in and laid out.
        function loadedPicker(entry) {
            const card = find(entry, "floorPickerCard")
            tryVerify(() => !card.model.loading, 5000)
            const chips = card.model.chips
            if (chips.length > 0)
                tryVerify(() => find(entry, "chip_" + chips[0].id).x > 0, 5000)
            return card
        }

        function test_floorChips_data() {
            return [
                { tag: "a floor", id: "QHV.HG.E", title: "Floor E", subtitle: "42% · 130 m open", fill: 0.42 },
                { tag: "pct as text", id: "QHV.HG.1", title: "Floor 1", subtitle: "57% · done", fill: 0.57 },
                { tag: "a number id, no name, over 100", id: "3", title: "Floor 3", subtitle: "140% · done", fill: 1 },
                { tag: "negative", id: "QHV.HG.U", title: "Floor U", subtitle: "-20% · 5 m open", fill: 0 },
            ]
        }
        function test_floorChips(data) {
            const entry = createTemporaryObject(openedComponent, root)
            const card = loadedPicker(entry)
            compare(card.model.chips.length, 4)
            const chip = find(entry, "chip_" + data.id)
            compare(chip.title, data.title)
            compare(chip.subtitle, data.subtitle)
            fuzzyCompare(chip.fill, data.fill, 1e-9)
            compare(find(entry, "chip_auto").subtitle, "most needed: 1")
            verify(find(entry, "chip_auto").selected)
        }

        function test_anAnswerWithoutFloors_data() {
            return [
                { tag: "empty", status: 200, body: JSON.stringify({ levels: [], auto_level: null }) },
                { tag: "not found", status: 404, body: "{}" },
                { tag: "not JSON", status: 200, body: "<html>" },
            ]
        }
        function test_anAnswerWithoutFloors(data) {
            contributeHarness.answerCoverage(data.status, data.body)
            const entry = createTemporaryObject(openedComponent, root)
            const card = loadedPicker(entry)
            compare(card.model.chips.length, 0)
            compare(find(entry, "chip_auto").subtitle, "your floor")
            compare(find(entry, "stairsMenu").visible, false)
        }

        function test_choosingAFloorClearsItsStairs() {
            const entry = createTemporaryObject(openedComponent, root)
            const card = loadedPicker(entry)
            const controller = entry.screen.controller
            const stairs = find(entry, "stairsMenu")
            compare(stairs.visible, false)
            tap(entry, find(entry, "chip_QHV.HG.E"))
            compare(controller.floorChoice, "QHV.HG.E")
            verify(find(entry, "chip_QHV.HG.E").selected)
            verify(!find(entry, "chip_auto").selected)
            tryVerify(() => stairs.visible)
            compare(stairs.options.map(o => o.label), ["Stay on E", "Stairs to floor 1"])
            stairs.chosen("QHV.HG.1")
            compare(controller.floorTo, "QHV.HG.1")
            compare(card.model.stairsIndex, 1)
            tap(entry, find(entry, "chip_QHV.HG.1"))
            compare(controller.floorTo, "")
            compare(stairs.visible, false)
            tap(entry, find(entry, "chip_QHV.HG.E"))
            compare(card.model.stairsIndex, 0)
            compare(controller.floorTo, "")
        }

        // Types `text` into the open panel and presses "Send".
        function sendNote(panel, text) {
            find(panel, "feedbackField").text = text
            const send = find(panel, "feedbackSend")
            tryVerify(() => send.enabled)
            mouseClick(send)
        }

        function test_sendWantsTwoCharacters_data() {
            return [
                { tag: "one", text: " a\n", enabled: false },
                { tag: "two", text: "ab", enabled: true },
                { tag: "line breaks", text: "\n\n\n", enabled: false },
                { tag: "one cluster of two code points", text: "e\u0301", enabled: false },
            ]
        }
        function test_sendWantsTwoCharacters(data) {
            const entry = createTemporaryObject(entryComponent, root)
            const panel = createTemporaryObject(panelComponent, root, { screen: entry.screen, missionId: "m1" })
            find(panel, "feedbackField").text = data.text
            compare(find(panel, "feedbackSend").enabled, data.enabled)
        }

        function test_theHintShowsWholeUntilANoteIsTyped() {
            const entry = createTemporaryObject(entryComponent, root)
            const panel = createTemporaryObject(panelComponent, root, { screen: entry.screen, missionId: "m1" })
            const hint = find(panel, "feedbackHint")
            verify(hint.visible)
            compare(hint.text, "e.g. this tour sends me through a locked lab")
            verify(hint.lineCount > 1)
            const field = find(panel, "feedbackField")
            verify(field.parent.height >= hint.y + hint.height)
            field.text = "a"
            compare(hint.visible, false)
        }

        function test_aServerThatThinksForEverIsAsked120Times() {
            contributeHarness.judgeNotes(100000, { status: "done" })
            const entry = createTemporaryObject(entryComponent, root)
            entry.screen.controller.plan()
            tryCompare(entry.screen.controller, "hasMission", true, 5000)
            const panel = createTemporaryObject(panelComponent, root,
                { screen: entry.screen, missionId: entry.screen.controller.missionId })
            const before = contributeHarness.verdictRequests()
            sendNote(panel, "a locked lab")
            tryCompare(panel.model, "text", "", 5000)
            verify(panel.model.thinking)
            for (let n = 1; n <= 120; ++n) {
                const wait = n <= 5 ? 1.5 : 3
                tryVerify(() => Math.abs(contributeHarness.nextDueIn() - wait) < 1e-9, 5000,
                    "request " + n + " is asked " + wait + " s after the last answer")
                contributeHarness.advance(wait)
                tryVerify(() => contributeHarness.verdictRequests() === before + n, 5000)
            }
            tryCompare(panel.model, "thinking", false, 5000)
            compare(find(panel, "feedbackReply").text, "Still thinking — your note is saved for the map team.")
            verify(find(panel, "feedbackReply").visible)
            contributeHarness.advance(60)
            compare(contributeHarness.verdictRequests(), before + 120)
            entry.screen.controller.reset()
        }

        function test_aRefusedNoteStaysInTheField() {
            const entry = createTemporaryObject(openedComponent, root)
            const panel = createTemporaryObject(panelComponent, root, { screen: entry.screen, missionId: "m1" })
            sendNote(panel, "a locked lab")
            const reply = find(panel, "feedbackReply")
            tryVerify(() => reply.visible, 5000)
            compare(reply.text, "Couldn't send: Server error 500: busy")
            verify(panel.model.failed)
            compare(find(panel, "feedbackField").text, "a locked lab")
            verify(find(panel, "feedbackSend").enabled)
        }

        function test_aLateVerdictLeavesTheNextWalkAlone() {
            contributeHarness.judgeNotes(0, { status: "done", reply: "Rerouted.", mission: "new" })
            const entry = createTemporaryObject(entryComponent, root)
            const controller = entry.screen.controller
            controller.plan()
            tryCompare(controller, "hasMission", true, 5000)
            const first = controller.missionId
            controller.startWalk()
            const panel = createTemporaryObject(panelComponent, root, { screen: entry.screen, missionId: first })
            sendNote(panel, "wrong way")
            tryCompare(panel.model, "text", "", 5000)
            // Walk A ends and walk B starts before the verdict about A comes.
            controller.finish("aborted")
            controller.reset()
            controller.plan()
            tryVerify(() => controller.hasMission && controller.missionId !== first, 5000)
            const second = controller.missionId
            controller.startWalk()
            compare(controller.phase, 3)
            contributeHarness.advance(1.5)
            tryCompare(find(panel, "feedbackReply"), "text", "Rerouted.", 5000)
            compare(controller.missionId, second)
            controller.finish("aborted")
            controller.reset()
        }
    }
}
