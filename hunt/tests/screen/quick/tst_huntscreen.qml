// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtTest
import Quorvane.Ui
import Quorvane.Hunt

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: stackComponent
        StackView {
            width: 390
            height: 844
            initialItem: BeaconHuntView { screen: huntHarness.entry }
        }
    }

    TestCase {
        name: "BeaconHunt"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function open() {
            const stack = createTemporaryObject(stackComponent, root)
            const view = stack.currentItem
            verify(view.hunt.ready)
            tryVerify(() => view.hunt.header.loading === false)
            return view
        }

        // A drag down from near the top past the refresh threshold, let go.
        function pull(flick) {
            const x = flick.width / 2
            mousePress(flick, x, 20)
            for (let i = 1; i <= 15; ++i)
                mouseMove(flick, x, 20 + i * 16, 16)
            mouseRelease(flick, x, 260, Qt.LeftButton, Qt.NoModifier, 16)
        }

        // Selects the first beacon and opens the map placement sheet on it.
        function openPlacement(view) {
            mouseClick(find(view, "beaconRow_0"))
            mouseClick(find(find(view, "targetCard"), "placeButton"))
            const presented = find(view, "manualSheet")
            tryVerify(() => Math.abs(presented.panel.y - presented.panel.restY) < 0.5) // slid in
            const sheet = find(view, "beaconManualPlaceView")
            verify(sheet)
            return sheet
        }

        function award(key, points) { return { kind: "placement", key: key, points: points } }

        function init() {
            harness.signIn()
            harness.failPath("")
            harness.releaseHeld()
            huntHarness.clearPosition()
            huntHarness.setAuthorization("whenInUse")
            huntHarness.setCamera(false)
        }

        function test_noPositionAsksToGoInside() {
            const view = open()
            compare(find(view, "positionPill").text, "No indoor position yet")
            compare(find(view, "positionPill").kind, StatusPill.Amber)
            compare(find(view, "heardPill").text, "0 heard")
            verify(view.hunt.sessionRunning)
            // Without a position the list is the default building's; empty, it asks to go inside.
            compare(find(view, "emptyText").visible, view.hunt.items.count === 0)
        }

        function test_aPositionListsBeaconsAndARowStartsTheHunt() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            compare(find(view, "positionPill").text, "HG E \u00b15 m")
            tryVerify(() => view.hunt.items.count > 0)
            compare(find(view, "emptyText").visible, false)
            const row = find(view, "beaconRow_0")
            verify(row)
            mouseClick(row)
            const card = find(view, "targetCard")
            tryCompare(card, "visible", true)
            compare(find(card, "huntingTitle").text, "Hunting " + row.key)
            compare(find(card, "readout").text, "Listening\u2026")
            compare(find(card, "placeButton").text, "Found it \u2014 place on the map")
            // A signal growing second by second: its number in dBm and "Warmer".
            for (const rssi of [-84, -80, -76, -72, -68]) {
                harness.advance(1)
                huntHarness.hear(row.key, rssi)
            }
            tryVerify(() => /^-\d+$/.test(find(card, "readout").text))
            compare(find(card, "trendPill").text, "Warmer")
            const readout = find(card, "readout").text
            // The same row again keeps the hunt and its history as they are.
            mouseClick(row)
            compare(find(card, "huntingTitle").text, "Hunting " + row.key)
            compare(find(card, "readout").text, readout)
            compare(find(card, "trendPill").text, "Warmer")
            mouseClick(find(card, "closeTarget"))
            tryCompare(card, "visible", false)
        }

        function test_whileTheListLoadsTheSpinnerShowsAndRefreshIsOff() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            harness.hold("/api/beacons/hunt")
            const view = createTemporaryObject(stackComponent, root).currentItem
            const spinner = find(view, "huntSpinner")
            const refresh = find(view, "refreshButton")
            tryVerify(() => harness.heldCount() === 1)
            verify(spinner.visible && spinner.running)
            compare(spinner.contentItem.width, spinner.width, "the spinner fills its box")
            compare(refresh.enabled, false)
            compare(find(view, "emptyText").visible, false)
            harness.releaseHeld()
            tryVerify(() => view.hunt.header.loading === false)
            verify(!spinner.visible)
            verify(refresh.enabled)
            // Once loaded the button reloads, and is off again while that load runs.
            harness.hold("/api/beacons/hunt")
            mouseClick(refresh)
            verify(spinner.visible)
            compare(refresh.enabled, false)
            tryVerify(() => harness.heldCount() === 1)
            harness.releaseHeld()
            tryVerify(() => refresh.enabled)
        }

        function test_aFailedListShowsTheErrorAndRetries() {
            harness.failPath("/api/beacons/hunt")
            const view = open()
            const pill = find(view, "huntError")
            tryCompare(pill, "visible", true)
            harness.failPath("")
            pill.retry()
            tryCompare(pill, "visible", false)
        }

        function test_deniedShowsTheNotice() {
            huntHarness.setAuthorization("denied")
            const view = open()
            tryVerify(() => { harness.advance(1); return find(view, "scannerNotice").visible })
        }

        function test_trophyOpensTheLeaderboardAndStopsTheSession() {
            const view = open()
            const stack = view.StackView.view
            // A beacon heard just before: the session's last upload still reaches the server.
            const sent = harness.requests("/api/beacons/sightings")
            harness.advance(1)
            huntHarness.hear("4:1021", -70)
            mouseClick(find(view, "trophyButton"))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const board = stack.currentItem
            tryVerify(() => !view.hunt.sessionRunning)
            tryVerify(() => harness.requests("/api/beacons/sightings") > sent)
            tryCompare(board.model, "loading", false)
            const asked = harness.requests("/api/beacons/leaderboard")
            mouseClick(find(board, "segment_all"))
            tryCompare(board.model, "loading", false)
            compare(harness.requests("/api/beacons/leaderboard"), asked + 1)
            compare(board.model.period, "all")
            mouseClick(find(board, "leaderboardBack"))
            tryCompare(stack, "depth", 1)
            tryVerify(() => view.hunt.sessionRunning)
            // A frame after the page went lets the scene graph free what it drew.
            tryCompare(stack, "busy", false)
            waitForRendering(stack)
        }

        function test_aPullReloadsTheListAndTheLeaderboard() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            const lists = harness.requests("/api/beacons/hunt")
            pull(find(view, "huntPage"))
            tryVerify(() => harness.requests("/api/beacons/hunt") > lists)
            tryVerify(() => view.hunt.header.loading === false)

            const stack = view.StackView.view
            mouseClick(find(view, "trophyButton"))
            tryCompare(stack, "busy", false)
            const board = stack.currentItem
            tryCompare(board.model, "loading", false)
            const boards = harness.requests("/api/beacons/leaderboard")
            pull(find(board, "leaderboardPage"))
            tryVerify(() => harness.requests("/api/beacons/leaderboard") === boards + 1)
            mouseClick(find(board, "leaderboardBack"))
            tryCompare(stack, "busy", false)
            waitForRendering(stack)
        }

        function test_mapPlacementFromRejectedToDone() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            tryVerify(() => view.hunt.items.count > 0)
            const posts = harness.requests("/api/beacons/placements")
            const sheet = openPlacement(view)
            const model = sheet.model
            const map = find(sheet, "manualMap")
            const submit = find(sheet, "manualSubmit")
            compare(submit.enabled, false) // no pin yet
            mouseClick(map, map.width / 2 + 30, map.height / 2)
            verify(model.hasPin)

            harness.answerPath("/api/beacons/placements", 200, JSON.stringify({ valid: false, reason: "too_far" }))
            mouseClick(submit)
            verify(model.sending)
            compare(submit.enabled, false)
            const spinner = find(sheet, "manualSending")
            verify(spinner.visible)
            compare(spinner.contentItem.width, spinner.width, "the spinner fills its box")
            compare(submit.text, "Submit")
            tryCompare(model, "hasResult", true)
            verify(!spinner.visible)
            const message = find(sheet, "manualMessage")
            verify(message.text.startsWith("The spot you tapped is far"))
            compare(message.color, AppPalette.amber)
            compare(model.buttonText, "Submit")

            const firstPin = model.pinLon
            mouseClick(map, map.width / 2 - 20, map.height / 2 + 10)
            verify(model.pinLon !== firstPin)
            harness.answerPath("/api/beacons/placements", 200, JSON.stringify({
                valid: true, beacon: { key: model.key, status: "placed" }, points: [award("a", 10), award("b", 7)] }))
            mouseClick(submit)
            tryCompare(model, "valid", true)
            compare(model.buttonText, "Done")
            compare(message.color, AppPalette.success)
            compare(harness.requests("/api/beacons/placements"), posts + 2)
            mouseClick(submit)
            tryCompare(view, "showManual", false)
            compare(harness.requests("/api/beacons/placements"), posts + 2)
        }

        function test_awardsStayThreeSecondsAfterTheLast() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            tryVerify(() => view.hunt.items.count > 0)
            const banner = find(view, "awardBanner")
            // Two in one answer: the second shows; both go 3 s later.
            let sheet = openPlacement(view)
            mouseClick(find(sheet, "manualMap"))
            harness.answerPath("/api/beacons/placements", 200,
                               JSON.stringify({ valid: true, points: [award("a", 10), award("b", 7)] }))
            mouseClick(find(sheet, "manualSubmit"))
            tryVerify(() => view.hunt.awardText.startsWith("+7"))
            verify(banner.shown)
            harness.advance(2.9)
            verify(banner.shown)
            harness.advance(0.2)
            compare(view.hunt.awardText, "")
            verify(!banner.shown)

            // One 2 s after another: the banner stays until 3 s after the second.
            mouseClick(find(sheet, "manualSubmit")) // "Done"
            tryCompare(view, "showManual", false)
            sheet = openPlacement(view)
            mouseClick(find(sheet, "manualMap"))
            harness.answerPath("/api/beacons/placements", 200, JSON.stringify({ valid: true, points: [award("c", 3)] }))
            mouseClick(find(sheet, "manualSubmit"))
            tryVerify(() => view.hunt.awardText.startsWith("+3"))
            harness.advance(2)
            mouseClick(find(sheet, "manualSubmit")) // "Done"
            tryCompare(view, "showManual", false)
            sheet = openPlacement(view)
            mouseClick(find(sheet, "manualMap"))
            harness.answerPath("/api/beacons/placements", 200, JSON.stringify({ valid: true, points: [award("d", 4)] }))
            mouseClick(find(sheet, "manualSubmit"))
            tryVerify(() => view.hunt.awardText.startsWith("+4"))
            harness.advance(2.9)
            verify(banner.shown)
            harness.advance(0.2)
            verify(!banner.shown)
        }

        // The camera placement opened from the target card over the hunt.
        function openCamera(view) {
            tryVerify(() => view.hunt.items.count > 0)
            mouseClick(find(view, "beaconRow_0"))
            const button = find(find(view, "targetCard"), "placeButton")
            compare(button.text, "Found it \u2014 place with camera")
            mouseClick(button)
            tryVerify(() => find(view, "beaconPlaceView") !== null)
            return find(view, "beaconPlaceView")
        }

        // "I'm at a door", then the door in row `row` once the list has come.
        function pickDoor(camera, row) {
            mouseClick(find(camera, "atDoorButton"))
            tryVerify(() => find(camera, "knownPointSheet") !== null)
            const sheet = find(camera, "knownPointSheet")
            const presented = find(camera, "doorsSheet")
            tryVerify(() => Math.abs(presented.panel.y - presented.panel.restY) < 0.5) // slid in
            tryVerify(() => !sheet.model.loading)
            verify(sheet.model.doors.length > row)
            mouseClick(find(sheet, "doorRow_" + row))
            tryCompare(camera.place, "showDoors", false)
        }

        // The hunt scene's camera: at a door, 4 m on at the next, then facing the end wall.
        function anchorAndAim(camera) {
            huntHarness.film(camera.place, 1)
            pickDoor(camera, 0)
            huntHarness.film(camera.place, 8)
            pickDoor(camera, 1)
            huntHarness.film(camera.place, 4)
        }

        function test_cameraPlacementFromTwoDoorsToDone() {
            huntHarness.setCamera(true)
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            const camera = openCamera(view)
            const place = camera.place
            compare(huntHarness.placeState(view.hunt), ["pose"]) // the peaks cleared, the pose handed over
            const instruction = find(camera, "instruction")
            huntHarness.film(place, 1)
            verify(instruction.text.startsWith("Step 1 of 3"))
            compare(find(camera, "placeTitle").text, "Place " + view.hunt.target.key)
            compare(find(find(camera, "anchorChip_0"), "chipLabel").text, "Anchor 1")

            // The sample's plates are not in the form the plans code them.
            huntHarness.readPlate(place, "HG E 04")
            compare(find(camera, "placeNote").text, "Read HG E 04, but it's not on this floor's map.")
            pickDoor(camera, 0)
            verify(find(camera, "anchorChip_0").filled)
            compare(instruction.text,
                    "Step 2 of 3 \u2014 walk at least 3 m to a different door and read its plate (last: HG E 04).")
            huntHarness.film(place, 8)
            pickDoor(camera, 1)
            verify(find(camera, "anchorChip_1").filled)
            verify(instruction.text.startsWith("Step 3 of 3"))
            huntHarness.film(place, 4)
            verify(/^LiDAR \d\.\d m$/.test(find(camera, "hitBadge").text))
            compare(camera.tint, AppPalette.success)
            compare(instruction.text, "Step 3 of 3 \u2014 crosshair on the beacon? Tap Place here.")
            // The beacon heard while the camera tracks: the placement's peak.
            harness.advance(1)
            huntHarness.hear(view.hunt.target.key, -61)
            huntHarness.film(place, 1)
            compare(huntHarness.placeState(view.hunt), ["pose", "peak"])

            mouseClick(find(camera, "placeHereButton"))
            const sheet = find(camera, "reviewSheet")
            tryVerify(() => sheet.open)
            compare(find(camera, "reviewTitle").text, "Place " + view.hunt.target.key + " here?")
            const labels = place.review.rows.map(r => r.label)
            compare(labels, ["Method", "Floor", "Height above floor", "From the strongest signal", "Peak signal", "Alignment"])
            compare(place.review.rows[0].value, "LiDAR depth")
            compare(place.review.rows[1].value, "HG E")
            compare(place.review.rows[4].value, "-61 dBm")
            compare(place.review.rows[5].value, "60 % \u00b7 2 anchors")
            huntHarness.film(place, 0.2)
            verify(find(camera, "placeCamera").markerShown)
            // The crosshair rises with the picture into the space the sheet leaves free.
            const crosshair = find(camera, "crosshair")
            tryVerify(() => crosshair.mapToItem(camera, 0, crosshair.height).y < sheet.panel.y)
            const topCard = find(camera, "placeTopCard")
            verify(crosshair.mapToItem(camera, 0, 0).y > topCard.mapToItem(camera, 0, topCard.height).y)

            // Sending: the spinner and "Sending…"; Retake, Submit and a swipe do nothing.
            const posts = harness.requests("/api/beacons/placements")
            harness.hold("/api/beacons/placements")
            mouseClick(find(camera, "submitButton"))
            tryVerify(() => harness.heldCount() === 1)
            verify(place.sending)
            compare(find(camera, "submitButton").text, "Sending\u2026")
            verify(find(camera, "sendingSpinner").visible)
            compare(find(camera, "retakeButton").enabled, false)
            compare(find(camera, "submitButton").enabled, false)
            verify(!sheet.requestDismiss())
            mouseClick(find(camera, "retakeButton"))
            verify(place.sheetOpen)
            harness.clear()
            harness.releaseHeld()
            tryVerify(() => !place.sending)
            compare(harness.requests("/api/beacons/placements"), posts + 1)
            verify(place.verdict.title === "Placed!" || place.verdict.title === "Confirmed!" || place.verdict.title === "Not counted")
            compare(harness.count(place.verdict.valid ? "notify success" : "notify error") > 0, true)
            const lists = harness.requests("/api/beacons/hunt")
            const valid = place.verdict.valid
            mouseClick(find(camera, "doneButton"))
            tryCompare(view, "showCamera", false)
            verify(view.hunt.sessionRunning)
            tryVerify(() => huntHarness.placeState(view.hunt).indexOf("pose") < 0) // the screen has gone
            if (valid)
                tryVerify(() => harness.requests("/api/beacons/hunt") > lists)
        }

        function test_cameraVerdicts_data() {
            return [
                { tag: "placed", body: { valid: true, beacon: { key: "k", status: "placed" }, points: [award("a", 7)] },
                  title: "Placed!", awards: ["+7 \u00b7 Placed a"], haptic: "notify success" },
                { tag: "confirmed", body: { valid: true, beacon: { key: "k", status: "confirmed" } },
                  title: "Confirmed!", awards: [], haptic: "notify success" },
                { tag: "rejected", body: { valid: false, reason: "too_far" }, title: "Not counted", awards: [],
                  haptic: "notify error" },
            ]
        }
        function test_cameraVerdicts(data) {
            huntHarness.setCamera(true)
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            const camera = openCamera(view)
            const place = camera.place
            anchorAndAim(camera)
            harness.answerPath("/api/beacons/placements", 200, JSON.stringify(data.body))
            mouseClick(find(camera, "placeHereButton"))
            tryVerify(() => place.sheetOpen)
            harness.clear()
            mouseClick(find(camera, "submitButton"))
            tryVerify(() => place.verdict.title !== undefined)
            compare(place.verdict.title, data.title)
            compare(find(camera, "verdictTitle").text, data.title)
            compare(place.verdict.awards, data.awards)
            verify(harness.count(data.haptic) >= 1) // an award plays its own too
            compare(find(camera, "tryAgainButton").visible, !data.body.valid)
            if (data.body.valid)
                return
            // "Try again": back to aiming, the marker gone; the next "Place here" opens a review.
            mouseClick(find(camera, "tryAgainButton"))
            verify(!place.sheetOpen)
            huntHarness.film(place, 0.2)
            verify(!find(camera, "placeCamera").markerShown)
            verify(find(camera, "instruction").text.startsWith("Step 3 of 3"))
            mouseClick(find(camera, "placeHereButton"))
            tryVerify(() => place.sheetOpen)
            compare(place.verdict.title, undefined)
            verify(find(camera, "reviewTitle").visible)
        }

        function test_doorSheetTextsAndCancel() {
            huntHarness.setCamera(true)
            const view = open() // no position
            const camera = openCamera(view)
            huntHarness.film(camera.place, 1)
            mouseClick(find(camera, "atDoorButton"))
            tryVerify(() => find(camera, "knownPointSheet") !== null)
            const sheet = find(camera, "knownPointSheet")
            const presented = find(camera, "doorsSheet")
            tryVerify(() => Math.abs(presented.panel.y - presented.panel.restY) < 0.5) // slid in
            tryVerify(() => !sheet.model.loading)
            compare(find(sheet, "doorsEmpty").text, "No indoor position yet, so nearby doors can't be listed.")
            mouseClick(find(sheet, "doorsCancel"))
            tryCompare(camera.place, "showDoors", false)
            compare(camera.place.model.anchors.length, 0)
        }

        // The camera covers the hunt page: a tap on a door row, or on the picture, reaches
        // nothing of the page below (here the link to the map placement, put under both).
        function test_theCoveredPageTakesNoTaps() {
            huntHarness.setCamera(true)
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            const camera = openCamera(view)
            huntHarness.film(camera.place, 1)
            mouseClick(find(camera, "atDoorButton"))
            tryVerify(() => find(camera, "knownPointSheet") !== null)
            const sheet = find(camera, "knownPointSheet")
            const presented = find(camera, "doorsSheet")
            tryVerify(() => Math.abs(presented.panel.y - presented.panel.restY) < 0.5) // slid in
            tryVerify(() => !sheet.model.loading)
            const row = find(sheet, "doorRow_1")
            const at = row.mapToItem(view, row.width / 2, row.height / 2)
            const link = find(find(view, "targetCard"), "manualLink")
            const page = find(view, "huntPage")
            page.contentY += link.mapToItem(view, 0, link.height / 2).y - at.y
            compare(link.mapToItem(view, link.width / 2, link.height / 2).y, at.y)

            mouseClick(view, at.x, at.y)
            tryCompare(camera.place, "showDoors", false)
            compare(camera.place.model.anchors.length, 1)
            compare(view.showManual, false)
            const bottom = find(camera, "placeBottomCard")
            verify(at.y < bottom.mapToItem(view, 0, 0).y) // on the picture
            mouseClick(view, at.x, at.y)
            compare(view.showManual, false)
        }

        function test_doorSheetListsTheNearest() {
            huntHarness.setCamera(true)
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            const camera = openCamera(view)
            huntHarness.film(camera.place, 1)
            mouseClick(find(camera, "atDoorButton"))
            tryVerify(() => find(camera, "knownPointSheet") !== null)
            const sheet = find(camera, "knownPointSheet")
            const presented = find(camera, "doorsSheet")
            tryVerify(() => Math.abs(presented.panel.y - presented.panel.restY) < 0.5) // slid in
            tryVerify(() => !sheet.model.loading)
            const doors = sheet.model.doors
            verify(doors.length > 0 && doors.length <= 10)
            for (const door of doors)
                verify(/^~\d+ m$/.test(door.distanceText))
            compare(find(sheet, "doorsEmpty").visible, false)
            compare(find(find(sheet, "doorRow_0"), "doorRoom").text, doors[0].room)
        }
    }
}
