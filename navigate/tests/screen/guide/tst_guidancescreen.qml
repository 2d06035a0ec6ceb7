// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// Whole journeys of guidance and route reports on the navigate screen: the real screen, model
// and map against the dev server and the sample campus, the own position set by the test
// (`walk`), time on the manual clock. One journey per test function; controls are found by
// their accessible names, haptics and announcements read from the recorded feedback in order.
Item {
    id: root
    width: 390
    height: 844

    readonly property var hg104: ({ lon: 7.4377209, lat: 46.9508242, level: "QHV.HG.1" })
    readonly property var hg304: ({ title: "HG 3.04", roomCode: "HG 3.04", roomId: "QHV.HG.3.04",
                                    levelId: "QHV.HG.3", lon: 7.4377821, lat: 46.9508242 })

    Component {
        id: viewComponent
        NavigateView {
            id: navView
            width: root.width
            height: root.height
            // The route layer's own views are built elsewhere; here only its spot card.
            routeLayer: Component {
                Item {
                    NavReportPickCard {
                        x: 16
                        width: parent.width - 32
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 12
                        visible: navView.screen.model.reportPicking
                        model: navView.screen.model
                    }
                }
            }
        }
    }

    // The banner and the notice card alone on a plain ground, for their golden images.
    Component {
        id: goldenBoard
        Rectangle {
            id: board
            property var model
            readonly property alias guidance: boardGuidance
            width: 390
            height: column.implicitHeight + 32
            color: "#808080"
            NavGuidancePresenter {
                id: boardGuidance
                model: board.model
            }
            Column {
                id: column
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                NavGuideBanner {
                    width: parent.width
                    guidance: board.guidance
                }
                NavGuideNoticeCard {
                    width: parent.width
                    systemImage: board.guidance.noticeSymbol
                    title: board.guidance.noticeTitle
                    message: board.guidance.noticeMessage
                    actionTitle: board.guidance.noticeActionTitle
                    actionHint: "Plans a new way from where you are"
                    busy: board.guidance.noticeBusy
                    action: function () {}
                }
            }
        }
    }

    TestCase {
        id: test
        name: "NavigateGuidance"
        when: windowShown

        property var view: null
        property var model: null

        readonly property var controlRoles: [Accessible.Button, Accessible.EditableText, Accessible.CheckBox,
            Accessible.RadioButton, Accessible.ComboBox, Accessible.Slider, Accessible.PageTab]

        function init() {
            ThemeStore.setMarauder(false)
            walk.clearFaults()
            walk.serverRouting(false)
            walk.forgetReports()
            walk.reportLimit(20)
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            model = view.screen.model
            tryVerify(function () { return model.levelFeatureCount > 0 }, 10000)
            harness.clear()
        }
        function cleanup() {
            walk.clearFaults()
            SystemPrefs.systemDark = false
            ThemeStore.setMarauder(false)
        }

        function findAll(item, accept, out) {
            if (!item || !item.visible)
                return out
            if (accept(item))
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findAll(item.children[i], accept, out)
            return out
        }
        function named(name) {
            return findAll(view, function (it) { return !it.Accessible.ignored && it.Accessible.name === name }, [])
        }
        function byName(name) {
            var found = named(name)
            verify(found.length > 0, "no visible control named " + name)
            return found[0]
        }
        function byObjectName(name) {
            var found = findAll(view, function (it) { return it.objectName === name }, [])
            return found.length > 0 ? found[0] : null
        }
        function guidance() {
            var layer = byObjectName("guidanceLayer")
            verify(layer !== null, "no guidance layer")
            return layer.guidance
        }
        function checkControlsNamed(state) {
            var controls = findAll(view, function (it) {
                return !it.Accessible.ignored && controlRoles.indexOf(it.Accessible.role) >= 0
            }, [])
            verify(controls.length > 0, state)
            for (var i = 0; i < controls.length; ++i) {
                var c = controls[i]
                verify(c.Accessible.name !== "", state + ": a control without a name: " + c)
                verify(c.Accessible.description !== "", state + ": no hint on " + c.Accessible.name)
            }
        }
        // The route from HG 1.04 to HG 3.04, planned from the own position; the walk along it.
        function planRoute() {
            walk.at(root.hg104.lon, root.hg104.lat, root.hg104.level)
            view.screen.guideTo(root.hg304)
            tryVerify(function () { return model.hasRoute && !model.routeLoading }, 20000)
            var n = walk.follow(model)
            verify(n > 20, "walk of " + n + " fixes")
            return n
        }
        function startGuidance() {
            walk.step(0)
            model.startGuidance()
            tryCompare(view.screen, "modeLayer", "guidance")
            verify(guidance().bannerShown)
        }
        function entries(prefix) {
            return harness.log().filter(function (line) { return line.indexOf(prefix) === 0 })
        }
        // Steps fixes [from, to) off the route by `aside` metres until `done` holds; the index
        // after the last fix played.
        function walkUntil(from, to, aside, done) {
            for (var i = from; i < to; ++i) {
                walk.step(i, aside)
                if (done())
                    return i + 1
            }
            return -1
        }

        // Whether the coordinate shows in the map's free area: below `top` and above `bottom`
        // (view points), left of the controls column and inside the view, once the camera rests.
        function showsBetween(lon, lat, top, bottom) {
            var map = byObjectName("mapCanvas")
            var controls = byObjectName("guidanceControls")
            map.flush()
            var p = map.viewPoint(lon, lat)
            if (p.x === undefined)
                return false
            var left = controls.mapToItem(view, 0, 0).x
            return p.x > 0 && p.x < left && p.y > top && p.y < bottom
        }

        function test_guidedWalkToArrival() {
            var n = planRoute()
            startGuidance()
            var g = guidance()
            var banner = byObjectName("guideBanner")
            verify(/^[0-9]+ m$/.test(g.distanceLine), "distance line: " + g.distanceLine)
            compare(byObjectName("bannerText").text, g.instruction)
            compare(g.floorChip, "Floor " + model.levelId.split(".").pop())
            compare(banner.Accessible.name, "In " + g.distanceLine + ", " + g.instruction
                    + (g.thenText !== "" ? ". Then " + g.thenText : ""))
            verify(/ min$/.test(g.durationText), g.durationText)
            verify(/ m$/.test(g.distanceText), g.distanceText)
            verify(byObjectName("arrivalLine").text.indexOf("Arrive at ") === 0)
            // The arrival moment in hours and minutes only.
            verify(/^Arrive at [0-9]{1,2}:[0-9]{2}$/.test(byObjectName("arrivalLine").text),
                   byObjectName("arrivalLine").text)
            // The building's floors beside the route, the route's own ones marked.
            var floors = byObjectName("guideFloorSwitcher")
            verify(floors !== null, "no floor switcher while guiding")
            verify(floors.count > 1)
            compare(floors.highlighted.length, 2)
            checkControlsNamed("guiding")
            // The own position shows between the banner and the bottom bar, clear of the controls.
            var bar = byObjectName("guideBottomBar")
            tryVerify(function () {
                return showsBetween(root.hg104.lon, root.hg104.lat, banner.mapToItem(view, 0, banner.height).y,
                                    bar.mapToItem(view, 0, 0).y)
            }, 5000, "the own position outside the free area while guiding")

            // Each update renames the banner.
            var names = [banner.Accessible.name]
            var spy = Qt.createQmlObject("import QtTest; SignalSpy { signalName: \"changed\" }", test)
            spy.target = g
            for (var i = 1; i < 5; ++i)
                walk.step(i)
            verify(spy.count > 0)
            verify(banner.Accessible.name !== names[0], "name stayed " + names[0])
            spy.destroy()

            // The heading toggle: north up, then heading up.
            compare(byName("North up").systemImage, "location.north.line")
            compare(byName("North up").tinted, false)
            harness.clear()
            mouseClick(byName("North up"))
            compare(byName("Map turns with you").systemImage, "location.north.line.fill")
            compare(byName("Map turns with you").tinted, true)
            compare(harness.log().slice(0, 2), ["selection", "announce Heading up"])
            mouseClick(byName("Map turns with you"))
            byName("North up")

            // Up to the stairs: the floor-change card counts down, then says guidance goes on.
            var at = walkUntil(5, n, 0, function () { return g.noticeShown })
            verify(at > 0, "no floor-change card on the walk")
            compare(g.noticeSymbol, "figure.stairs")
            verify(/^In [0-9]+ m$/.test(g.noticeMessage), g.noticeMessage)
            compare(byObjectName("noticeTitle").text, g.noticeTitle)
            // 3 m as the guidance measures it after taking the fix onto its path (a few
            // micrometres get lost on the way there and back), then 2.9 m.
            verify(walk.beforeLevelChange(model, 3.001))
            compare(g.noticeMessage, "In 5 m")
            verify(walk.beforeLevelChange(model, 2.9))
            compare(g.noticeMessage, "Guidance continues on the new floor.")
            // The model speaks the floor change itself: the card adds no second announcement.
            compare(harness.announcements().filter(function (a) { return a === g.noticeTitle }).length, 1)

            // On to the end: arrival is announced once, the card replaces the bar.
            walkUntil(at, n, 0, function () { return false })
            walk.step(n - 1)
            walk.advance(1)
            walk.step(n - 1)
            tryVerify(function () { return g.arrived }, 5000)
            verify(byObjectName("arrivalCard") !== null)
            verify(byObjectName("guideBottomBar") === null)
            verify(byObjectName("guideBanner") === null)
            compare(named("North up").length + named("Map turns with you").length, 0)
            verify(byObjectName("guideFloorSwitcher") !== null, "the floors went with the arrival")
            compare(byObjectName("arrivalDestination").text, "HG 3.04")
            // The destination shows above the arrival card, clear of the floors beside it.
            var card = byObjectName("arrivalCard")
            tryVerify(function () {
                return showsBetween(root.hg304.lon, root.hg304.lat, 0, card.mapToItem(view, 0, 0).y)
            }, 5000, "the destination outside the free area on arrival")
            compare(harness.announcements().filter(function (a) { return a.indexOf("You have arrived") === 0 }),
                    ["You have arrived at HG 3.04"])
            checkControlsNamed("arrived")
            harness.clear()
            mouseClick(byName("Done"))
            // One light tap, then the route closes (and the screen may sleep again).
            compare(harness.log(), ["impact light", "idle on"])
            verify(!model.hasRoute)
            verify(view.screen.modeLayer !== "guidance")
        }

        function test_bannerAndNoticeCardGoldens_data() {
            return [
                { tag: "light", dark: false, marauder: false },
                { tag: "dark", dark: true, marauder: false },
                { tag: "parchment", dark: false, marauder: true },
                { tag: "parchmentNight", dark: true, marauder: true }
            ]
        }
        function test_bannerAndNoticeCardGoldens(data) {
            var n = planRoute()
            startGuidance()
            var g = guidance()
            for (var i = 1; i < 6; ++i)
                walk.step(i)
            verify(walkUntil(6, n, 25, function () { return g.noticeActionTitle === "Reroute" }) > 0)
            SystemPrefs.systemDark = data.dark
            ThemeStore.setMarauder(data.marauder)
            var board = createTemporaryObject(goldenBoard, root, { model: model })
            compare(board.guidance.noticeTitle, g.noticeTitle)
            waitForRendering(board)
            var path = "guidance-banner-notice-" + data.tag + ".png"
            grabImage(board).save(path)
            var difference = walk.golden("banner-notice-" + data.tag, path)
            SystemPrefs.systemDark = false
            ThemeStore.setMarauder(false)
            compare(difference, "")
        }

        function test_offRouteUntilOffTheMappedPaths() {
            var n = planRoute()
            startGuidance()
            var g = guidance()
            for (var i = 1; i < 6; ++i)
                walk.step(i)
            harness.clear()
            for (var round = 0; round < 3; ++round) {
                var at = walkUntil(0, n, 25, function () { return g.noticeShown && g.noticeActionTitle === "Reroute" })
                verify(at > 0, "never off the route in round " + round)
                compare(g.noticeTitle, "You're off the route")
                compare(g.noticeMessage, "Find a new way from where you are?")
                compare(g.noticeSymbol, "arrow.triangle.turn.up.right.diamond")
                checkControlsNamed("off route")
                mouseClick(byName("Reroute"))
                tryVerify(function () { return !g.noticeBusy && g.noticeTitle !== "You're off the route" }, 20000)
                n = walk.follow(model)
            }
            // Three re-plans off the route: the card says so, and still offers a way.
            var last = walkUntil(0, n, 25, function () { return g.noticeShown && g.noticeActionTitle === "Reroute" })
            verify(last > 0)
            compare(g.noticeTitle, "You're off the mapped paths")
            compare(g.noticeMessage, "Head back to the route, or try a new way anyway.")
            byName("Reroute")
            // Each card title was said once as the card came.
            compare(harness.announcements().filter(function (a) { return a === "You're off the route" }).length, 3)
            verify(harness.announcements().indexOf("You're off the mapped paths") >= 0)
        }

        function test_failedRerouteOutranksOffRoute() {
            walk.serverRouting(true)
            var n = planRoute()
            startGuidance()
            var g = guidance()
            for (var i = 1; i < 6; ++i)
                walk.step(i)
            verify(walkUntil(6, n, 25, function () { return g.noticeActionTitle === "Reroute" }) > 0)
            walk.faultNextRoute(404, "{\"detail\":\"no route between rooms\"}")
            harness.clear()
            mouseClick(byName("Reroute"))
            // The refusal reached the re-plan: its card replaces the off-route one.
            tryCompare(g, "noticeTitle", "Couldn't find a new route", 20000)
            compare(g.noticeMessage, "No route between rooms. Showing the old route.")
            compare(g.noticeSymbol, "exclamationmark.triangle")
            compare(g.noticeActionTitle, "Try again")
            byName("Try again")
            // The tap, then the card said once as it comes, then the failure's haptic.
            compare(harness.log().filter(function (line) {
                return line === "impact light" || line === "notify error" || line.indexOf("announce Couldn't") === 0
            }), ["impact light", "announce Couldn't find a new route", "notify error"])
            // Still off the route, the failure stays on top.
            walk.step(Math.min(n - 1, 12), 25)
            compare(g.noticeTitle, "Couldn't find a new route")
        }

        function test_panShowsRecenter() {
            planRoute()
            startGuidance()
            var g = guidance()
            verify(byObjectName("recenterButton") === null)
            var canvas = byObjectName("mapCanvas")
            // The default style draws the vector map; its taps need its style loaded.
            tryCompare(canvas, "backEnd", "vector")
            tryVerify(function () { return canvas.backEndItem.styleLoaded }, 5000)
            canvas.flush()
            mouseDrag(view, 200, 420, 80, 40, Qt.LeftButton, Qt.NoModifier, 20)
            tryVerify(function () { return g.panned }, 5000)
            var recenter = byObjectName("recenterButton")
            verify(recenter !== null)
            compare(recenter.Accessible.name, "Recenter")
            compare(recenter.Accessible.description, "Follow your position again")
            checkControlsNamed("panned")
            harness.clear()
            mouseClick(recenter)
            tryVerify(function () { return !g.panned }, 5000)
            compare(harness.log()[0], "impact light")
            tryVerify(function () { return byObjectName("recenterButton") === null }, 5000)
        }

        function test_notPossibleHereDuringGuidance() {
            var n = planRoute()
            startGuidance()
            for (var i = 1; i < 8; ++i)
                walk.step(i)
            harness.clear()
            mouseClick(byName("Not possible here"))
            compare(harness.log()[0], "impact light")
            // The spot where the user is: the quick form, the banner stays behind it.
            reportSheetUp()
            compare(byObjectName("reportTitle").text, "Not possible here")
            compare(byObjectName("spotTitle").text, "Where you are on the route")
            compare(byObjectName("spotDetail").text, "Floor " + walk.levelAt(7).split(".").pop())
            verify(byName("Send").enabled)
            // Picking on the map instead: the spot card replaces the bottom bar.
            mouseClick(byName("Pick on the map instead"))
            tryVerify(function () { return byObjectName("reportPickCard") !== null }, 5000)
            verify(byObjectName("guideBottomBar") === null)
            verify(byObjectName("guideBanner") !== null)
            checkControlsNamed("picking during guidance")
            mouseClick(byName("Cancel"))
            reportSheetUp()
            mouseClick(byName("Cancel"))
            tryVerify(function () { return byObjectName("routeReportSheet") === null }, 5000)
            verify(!model.reportQuick)
            verify(byObjectName("guideBottomBar") !== null)
        }

        function test_noFixMeansNextStep() {
            planRoute()
            startGuidance()
            var g = guidance()
            verify(byObjectName("nextStep") === null)
            // No fix comes any more: after 30 s the last one is too old to follow.
            walk.lose()
            walk.advance(29)
            verify(!g.manualSteps)
            walk.advance(6)
            tryVerify(function () { return g.manualSteps }, 5000)
            compare(byObjectName("positionNotice").text,
                    "Your position is out of date, so tracking is paused. Tap Next step after each instruction.")
            checkControlsNamed("manual steps")
            var before = g.instruction
            harness.clear()
            mouseClick(byName("Next step"))
            compare(harness.log()[0], "selection")
            verify(g.instruction !== before, "still " + before)
        }

        function test_endlessDurationHasNoArrivalLine() {
            walk.serverRouting(true)
            planRoute()
            verify(walk.faultNextRouteDuration(model, 1e308))
            model.refreshRoute()
            tryVerify(function () { return !model.routeLoading }, 20000)
            walk.clearFaults()
            startGuidance()
            var g = guidance()
            // The bad answer reached the route: no time to show and no arrival moment.
            compare(g.durationText, "")
            compare(g.arrivalText, "")
            verify(byObjectName("arrivalLine") === null)
            byName("End guidance")
        }

        // ---- route problem reports ----

        // The report sheet is up and has come to rest.
        function reportSheetUp() {
            tryVerify(function () {
                var sheet = byObjectName("reportSheet")
                return sheet !== null && sheet.open && sheet.panel.y === sheet.panel.restY
                    && byObjectName("routeReportSheet") !== null
            }, 5000)
        }
        // Scrolls the report form until `item` shows whole, then taps it.
        function tapInSheet(item) {
            var scroll = byObjectName("reportScroll")
            var y = item.mapToItem(scroll.contentItem, 0, 0).y
            if (y + item.height > scroll.contentY + scroll.height)
                scroll.contentY = Math.min(y + item.height - scroll.height + 20, scroll.contentHeight - scroll.height)
            else if (y < scroll.contentY)
                scroll.contentY = Math.max(0, y - 20)
            mouseClick(item)
        }

        function openFullReport() {
            planRoute()
            model.openReportSheet()
            reportSheetUp()
            compare(byObjectName("reportTitle").text, "Report a problem")
        }
        // Taps the drawn route on the shown floor through the map.
        function tapRoute() {
            var canvas = byObjectName("mapCanvas")
            // The default style draws the vector map; its taps need its style loaded.
            tryCompare(canvas, "backEnd", "vector")
            tryVerify(function () { return canvas.backEndItem.styleLoaded }, 5000)
            canvas.flush()
            var n = walk.follow(model)
            for (var i = 2; i < n; ++i) {
                if (walk.levelAt(i) !== model.levelId)
                    continue
                var p = canvas.viewPoint(walk.lonAt(i), walk.latAt(i))
                if (p.x === undefined || p.x < 10 || p.x > root.width - 10 || p.y < 120 || p.y > root.height - 200)
                    continue
                mouseClick(view, p.x, p.y)
                return
            }
            fail("no point of the route on screen")
        }

        function test_fullReportPickSpotTooManyThenSent() {
            openFullReport()
            checkControlsNamed("report form")
            verify(!byName("Send report").enabled)
            // A part of the route: the sheet gives way to the spot card.
            harness.clear()
            tapInSheet(byName("A part of the route, Pick the spot on the map"))
            compare(harness.log()[0], "impact light")
            tryVerify(function () { return model.reportPicking }, 5000)
            tryVerify(function () { return byObjectName("routeReportSheet") === null }, 5000)
            var card = byObjectName("reportPickCard")
            verify(card !== null)
            verify(findChild(card, "glassFill") !== null, "the spot card stands on the glass card")
            checkControlsNamed("picking")
            tapRoute()
            reportSheetUp()
            var part = named("A part of the route, Floor " + model.levelId.split(".").pop()
                             + " · picked on the map. Tap to pick again.")
            verify(part.length === 1, "segment card")
            compare(part[0].selected, true)
            verify(!byName("Send report").enabled)
            tapInSheet(byName("Locked door"))
            verify(byName("Send report").enabled)
            tapInSheet(byObjectName("noteEdit"))
            keyClick(Qt.Key_A)
            compare(model.reportNote, "a")

            // Over the day's limit: the error, the choices stay.
            walk.reportLimit(0)
            tapInSheet(byName("Send report"))
            tryVerify(function () {
                var pill = byObjectName("reportError")
                return pill !== null && pill.message === "Too many reports today."
            }, 10000)
            verify(byObjectName("routeReportSheet") !== null)
            compare(byName("Locked door").selected, true)
            compare(model.reportNote, "a")
            verify(named("A part of the route, Floor " + model.levelId.split(".").pop()
                         + " · picked on the map. Tap to pick again.").length === 1)

            // Allowed again: sending shows its state, then the sheet goes.
            walk.reportLimit(20)
            var stored = walk.reportsStored()
            tapInSheet(byName("Send report"))
            // On its way: the spinner and "Sending…", and no second send.
            var sending = byName("Sending…")
            verify(!sending.enabled)
            verify(byObjectName("reportSpinner") !== null)
            tryVerify(function () { return byObjectName("routeReportSheet") === null }, 10000)
            compare(walk.reportsStored(), stored + 1)
            verify(!model.reportSheet)
        }

        function test_reportFormDetails() {
            openFullReport()
            // Whole route again: a tap, no change.
            harness.clear()
            tapInSheet(byName("Whole route, Something about this route as a whole is wrong"))
            compare(harness.log(), ["impact light"])
            // The note grows to four lines, then scrolls inside the field.
            var field = byObjectName("reportNote")
            var one = field.height
            tapInSheet(byObjectName("noteEdit"))
            for (var line = 0; line < 6; ++line) {
                keyClick(Qt.Key_X)
                keyClick(Qt.Key_Return)
            }
            keyClick(Qt.Key_X)
            compare(field.lineCount, 7)
            compare(field.height, one + 3 * field.lineHeight)
            verify(byObjectName("noteScroll").interactive)
            // Cancel ends the report.
            mouseClick(byName("Cancel"))
            tryVerify(function () { return byObjectName("routeReportSheet") === null }, 5000)
            compare(model.reportNote, "")
        }

        function test_quickReportDraggedAwayStartsAfresh() {
            planRoute()
            model.startAvoidSpotPick()
            tryVerify(function () { return byObjectName("reportPickCard") !== null }, 5000)
            tapRoute()
            reportSheetUp()
            compare(byObjectName("reportTitle").text, "Not possible here")
            compare(byObjectName("spotTitle").text, "The spot you tapped")
            compare(byName("Not possible here").selected, true)
            byName("Send")
            checkControlsNamed("quick report")
            // Dragged down: the quick report is over, and the next report is the full form.
            var sheet = findAll(view, function (it) { return it.objectName === "reportSheet" }, [])[0]
            sheet.requestDismiss()
            tryVerify(function () { return !model.reportSheet }, 5000)
            compare(model.reportQuick, false)
            model.openReportSheet()
            reportSheetUp()
            compare(byObjectName("reportTitle").text, "Report a problem")
            verify(named("A part of the route, Pick the spot on the map").length === 1)
            verify(!byName("Send report").enabled)
        }

        function test_fullReportDraggedAwayKeepsItsChoices() {
            openFullReport()
            tapInSheet(byName("Construction"))
            var sheet = findAll(view, function (it) { return it.objectName === "reportSheet" }, [])[0]
            sheet.requestDismiss()
            tryVerify(function () { return !model.reportSheet }, 5000)
            model.openReportSheet()
            reportSheetUp()
            compare(byName("Construction").selected, true)
            verify(byName("Send report").enabled)
        }
    }
}
