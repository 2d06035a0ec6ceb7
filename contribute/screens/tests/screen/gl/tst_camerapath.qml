// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Contribute

// The guided walk's camera path on a camera that walks the planned route: the camera button
// while the walk records, the camera view drawing nothing until the confirmed stops fit the
// camera to the map, then the chevrons, the stop's ring and its short name; "Back to the floor
// map" turns the view and the door-plate reading off.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: entryComponent
        ImproveAccuracyEntryView { width: 390; height: 844 }
    }

    TestCase {
        name: "CameraPathJourney"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function init() {
            contributeHarness.forgetOptions()
            contributeHarness.planWalks("walk")
            contributeHarness.setAutoGrant(true)
            contributeHarness.setRadio(true)
            contributeHarness.configure(true, true)
            contributeHarness.useRouteCamera(true)
        }

        function cleanup() {
            contributeHarness.useRouteCamera(false)
            contributeHarness.advance(3)
        }

        function test_chevronsOnceTheStopsFitTheCamera() {
            const entry = createTemporaryObject(entryComponent, root)
            const screen = entry.screen
            screen.consent = true
            screen.arEnabled = true
            screen.planWalk()
            const cover = find(entry.coverTarget, "missionCover")
            tryVerify(() => cover.item !== null && cover.item.phase === 2, 5000)
            const m = cover.item
            verify(contributeHarness.cameraOnRoute(screen))
            mouseClick(find(m, "missionStart"))
            tryCompare(m, "phase", 3)
            const controller = screen.controller
            const first = controller.nextIndex
            contributeHarness.walkCamera(screen, 0.6)

            // The camera view at once: nothing drawn while one stop alone places the camera.
            const button = find(m, "walkCameraPath")
            verify(button !== null && button.visible)
            mouseClick(button)
            verify(controller.arViewOn)
            verify(contributeHarness.readsPlates(screen))
            const view = find(m, "missionCameraView")
            verify(view !== null)
            contributeHarness.walkCamera(screen, 0.3)
            compare(view.overlay.shown, false)
            compare(find(view, "arRoot").visible, false)

            // At the next stop, confirmed with the big button; then on towards the one after.
            contributeHarness.walkCamera(screen, contributeHarness.metresToStop(screen))
            mouseClick(find(m, "missionBigButton"))
            compare(controller.nextIndex, first + 1)
            contributeHarness.walkCamera(screen, 1.5)
            tryVerify(() => view.overlay.shown, 2000)
            verify(find(view, "arRoot").visible)
            verify(view.overlay.chevrons.rowCount() > 0)
            verify(view.overlay.labelText.length > 0)
            verify(view.overlay.labelText.indexOf("(") < 0, view.overlay.labelText)

            mouseClick(find(view, "missionBackToMap"))
            verify(!controller.arViewOn)
            verify(!contributeHarness.readsPlates(screen))
            // The loader lets the camera view go on its next turn.
            tryVerify(() => find(m, "missionCameraView") === null, 2000)
            controller.reset()
        }
    }
}
