// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

// A guided walk across the whole app, on the real models against the dev server, the sensors
// replayed, a synthetic camera with world tracking that the test walks along the planned walk,
// haptics recorded and time on the manual clock: the navigate tab's map options → "Improve
// accuracy" → consent and "Find a walk near me" → the briefing → "Start walk" → a stop
// confirmed with the big button and a second tap at once refused → "Can't get there" with a
// reason and a note → the new route's message → the camera path, its chevrons drawn on the
// floor once two stops confirmed at their doors fit the camera to the map → the stop dialog →
// the summary with the note to the map team → the close button, back on "Improve accuracy".
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: shellComponent
        MainTabView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "GuidedWalkJourney"
        when: windowShown

        property var shell: null

        function init() {
            tryCompare(ShellApp, "servicesRunning", 0, 20000)
            harness.signIn()
            walkHarness.resetServer()
            ShellApp.showProfile = false
            ShellApp.selectedTab = "navigate"
            shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            harness.clear()
        }
        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings")
        }

        // The walk screens cover the whole window, outside the tab shell.
        function inWindow(name) {
            return findChild(root.Window.window.contentItem, name)
        }
        function item(name) {
            const found = inWindow(name)
            verify(found, "no item " + name)
            return found
        }
        function tap(name) {
            tryVerify(function () {
                const target = inWindow(name)
                return target !== null && target.visible && target.enabled
            }, 5000, name + " is not tappable")
            mouseClick(item(name))
        }
        // Scrolls the entry page until `name` is well inside it, then taps it.
        function tapOnEntry(name) {
            const page = item("entryPage")
            const target = item(name)
            const at = target.mapToItem(page.contentItem, 0, 0)
            page.contentY = Math.max(0, Math.min(at.y - 100, page.contentHeight - page.height))
            tap(name)
        }
        function settled(sheet) {
            tryVerify(function () {
                return sheet.open && Math.abs(sheet.panel.y - (sheet.height - sheet.panel.height)) < 0.5
            }, 5000, sheet.objectName + " has not slid up")
        }
        // Colours within `tolerance` per channel.
        function near(a, b, tolerance) {
            return Math.abs(a.r - b.r) * 255 <= tolerance && Math.abs(a.g - b.g) * 255 <= tolerance
                && Math.abs(a.b - b.b) * 255 <= tolerance
        }
        // Chevrons in the camera view: `inside` counts the shown chevrons whose middle (8 cm
        // ahead of the notch, on the floor) lies in front of the camera and well inside the
        // picture, clear of the pills at the top and the map button in the corner; `drawn` those
        // of them whose middle is drawn in the path's blue. The whole window is grabbed and
        // read at the window's coordinates: grabbing the view alone cuts the window at the
        // view's place in its parent, not in the window, and the view sits below the walk's
        // header.
        function drawnChevrons(view) {
            const scene = findChild(view, "arScene")
            const rows = findChild(view, "arChevrons")
            const content = root.Window.window.contentItem
            const image = grabImage(content)
            let inside = 0
            let drawn = 0
            for (let i = 0; i < rows.count; ++i) {
                const node = rows.objectAt(i)
                if (!node || !node.visible)
                    continue
                const p = scene.mapFrom3DScene(node.mapPositionToScene(Qt.vector3d(0, 0, -0.08)))
                if (p.z <= 0 || p.x < 20 || p.x > view.width - 20 || p.y < 140 || p.y > view.height - 20
                    || (p.x > view.width - 70 && p.y > view.height - 70))
                    continue
                ++inside
                const at = scene.mapToItem(content, p.x, p.y)
                if (near(image.pixel(Math.round(at.x), Math.round(at.y)), view.accent, 24))
                    ++drawn
            }
            return { inside: inside, drawn: drawn }
        }

        function test_guidedWalkAcrossTheApp() {
            // The navigate tab's map options open "Improve accuracy" in its sheet.
            const navigate = shell.screen("navigate")
            const optionsButton = findChild(navigate, "mapOptionsButton")
            verify(optionsButton)
            mouseClick(optionsButton)
            const menu = optionsButton.parent.menu
            tryCompare(menu, "opened", true)
            let entryItem = null
            for (let i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).objectName === "improveAccuracyItem")
                    entryItem = menu.itemAt(i)
            verify(entryItem)
            mouseClick(entryItem)
            const sheet = item("contributeSheet")
            settled(sheet)
            const entry = item("improveAccuracyEntry")
            const screen = entry.screen
            verify(screen.ready)
            const controller = screen.controller

            // Consent, camera assist (this camera tracks the world), then the walk is planned;
            // while the server plans, the button says so.
            compare(screen.consent, false)
            tapOnEntry("consentSwitch")
            verify(screen.consent)
            verify(item("cameraAssistSwitch").visible)
            verify(screen.arEnabled)
            harness.hold("/api/v2/missions/plan")
            tapOnEntry("guidedWalkButton")
            tryVerify(function () { return harness.heldCount() > 0 }, 5000)
            compare(item("guidedWalkButton").text, "Planning a walk…")
            harness.releaseHeld()

            // The briefing over the whole window, with the walk map and its rooms.
            const cover = item("missionCover")
            tryVerify(function () { return cover.item !== null && cover.item.phase === 2 }, 5000)
            const m = cover.item
            verify(/^\d+ m · \d+ checkpoints · about \d+ min$/.test(item("missionBriefingLine").text),
                item("missionBriefingLine").text)
            verify(inWindow("walkMapSection") !== null)
            tryVerify(function () { return m.model.unitsRevision > 0 && !m.model.unitsLoading }, 10000)
            // The walk begins at the first stop's door, where the walker stands.
            walkHarness.walkToDoor(screen)
            tap("missionStart")
            tryCompare(m, "phase", 3)
            compare(harness.count("idle off"), 1, "the screen stays on while the walk records")
            const total = m.model.total
            verify(total >= 3, "a walk of " + total + " stops")
            // The camera starts at the door, so the first stop pairs it with the map there.
            harness.advance(2)
            walkHarness.walkBackToRoute(screen)

            // A stop confirmed with the big button as the walker reaches its door; a second tap
            // at once is refused with the warning haptic and asks to hold.
            harness.advance(2)
            walkHarness.walkCamera(screen, walkHarness.metresToStop(screen))
            walkHarness.walkToDoor(screen)
            const label = item("missionBigLabel")
            const stop = controller.nextIndex
            const successes = harness.count("notify success")
            tap("missionBigButton")
            compare(controller.nextIndex, stop + 1)
            compare(harness.count("notify success"), successes + 1)
            compare(item("missionCounter").text, (stop + 1) + "/" + total)
            tap("missionBigButton")
            compare(controller.nextIndex, stop + 1)
            compare(harness.count("notify warning"), 1)
            compare(label.text, "Hold to confirm")
            harness.advance(2)
            verify(label.text !== "Hold to confirm", label.text)
            walkHarness.walkBackToRoute(screen)

            // "Can't get there": a reason (with the selection haptic) and a note; the sheet
            // goes once the server has answered with a detour, whose message then shows.
            tap("missionCantGetThere")
            const blocked = item("blockedSheet")
            settled(blocked)
            const selections = harness.count("selection")
            tap("reason_locked_door")
            compare(harness.count("selection"), selections + 1)
            verify(item("reason_locked_door").chosen)
            mouseClick(item("blockedNote"))
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_D)
            tap("blockedSubmit")
            tryCompare(blocked, "open", false, 5000)
            compare(walkHarness.blockedReports().join(" | "), "locked_door: locked")
            compare(controller.reportsCount, 1)
            tryVerify(function () {
                const pill = inWindow("pill_message")
                return pill !== null && pill.visible
            }, 5000)
            const message = item("pill_message")
            verify(/^New route: \d+ m\. Continue from here\.$/.test(message.text), message.text)
            mouseClick(message)
            compare(controller.message, "")

            // The camera path at once; its chevrons lie on the floor once two confirmed stops
            // fit the camera to the map.
            tap("walkCameraPath")
            verify(controller.arViewOn)
            verify(walkHarness.readsPlates(screen))
            const view = item("missionCameraView")
            walkHarness.walkCamera(screen, 0.3)
            for (let confirmed = 0; controller.alignmentAnchors < 2 && confirmed < 2; ++confirmed) {
                compare(view.overlay.shown, false)
                compare(findChild(view, "arRoot").visible, false)
                harness.advance(2)
                walkHarness.walkCamera(screen, walkHarness.metresToStop(screen))
                walkHarness.walkToDoor(screen)
                tap("missionBigButton")
                walkHarness.walkBackToRoute(screen)
                walkHarness.walkCamera(screen, 1.5)
            }
            tryVerify(function () { return view.overlay.shown }, 2000)
            verify(controller.alignmentAnchors >= 2)
            verify(findChild(view, "arRoot").visible)
            waitForRendering(view)
            const chevrons = drawnChevrons(view)
            // The stop's ring and pole may stand over the last of them.
            verify(chevrons.inside > 0, "no chevron in the picture")
            verify(chevrons.drawn > 0 && 2 * chevrons.drawn >= chevrons.inside,
                chevrons.drawn + " of " + chevrons.inside + " chevrons drawn")
            verify(item("arLabel").visible)

            // "Stop walk" asks first; the summary comes once the server has the walk.
            tap("missionStop")
            const dialog = item("missionStopDialog")
            settled(dialog)
            compare(findChild(dialog, "confirmationTitle").text, "Stop this walk?")
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(m, "phase", 5, 5000)
            verify(!controller.arViewOn)
            tryVerify(function () { return walkHarness.finishStatuses().length === 2 }, 5000,
                "the server has both sessions' ends")
            compare(walkHarness.finishStatuses().join(" "), "aborted rerouted")
            const summary = item("missionSummary")
            verify(findChild(summary, "summaryLine").text !== "")
            compare(findChild(summary, "tileValue_2").text, "1")
            const panel = findChild(summary, "tourFeedbackPanel")
            verify(panel !== null && panel.visible)

            // Closing leaves the walk and shows "Improve accuracy" again, in its sheet.
            tap("missionClose")
            tryCompare(screen, "showMission", false)
            compare(controller.phase, 0)
            compare(controller.hasMission, false)
            tryVerify(function () { return inWindow("missionScreen") === null }, 2000)
            verify(sheet.open)
            verify(item("entryPage").visible)
            compare(ShellApp.selectedTab, "navigate")
        }
    }
}
