// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// Journeys of planning a route on the navigate screen: the real screen, model and map against
// the dev server and the sample campus. Controls are found by their accessible names; time runs
// on the manual clock (`harness.advance`); `routeServer` sets the routing mode, the saved route
// settings and one-off server faults.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        NavigateView {
            width: root.width
            height: root.height
            detailSheetContent: guideContent
        }
    }

    // The detail sheet's content as far as the screen sees it: "Guide me there" hands a
    // destination back.
    Component {
        id: guideContent
        Item {
            signal guide(var destination)
            implicitHeight: 60
            PressableButton {
                implicitWidth: 200
                implicitHeight: 44
                text: "Guide me there"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: "Plans a route to this place"
                onClicked: parent.guide({ title: "HG 3.04", roomCode: "HG 3.04" })
            }
        }
    }

    TestCase {
        id: test
        name: "NavigateRoute"
        when: windowShown

        property var view: null

        readonly property var controlRoles: [Accessible.Button, Accessible.EditableText, Accessible.CheckBox,
            Accessible.RadioButton, Accessible.ComboBox, Accessible.Slider, Accessible.PageTab]

        function resetServer() {
            routeServer.fault(0, "", 0, "")
            routeServer.setServerRouting(false)
            routeServer.setStepFree(false)
            routeServer.setRouteVertical("any")
            routeServer.clearServerRouteVertical()
        }
        function init() {
            ThemeStore.setMarauder(false)
            resetServer()
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            harness.clear()
        }
        function cleanup() {
            SystemPrefs.textScale = 1
            resetServer()
            compare(harness.warningCount, 0, "no QML warnings")
        }

        // ---- finding things ----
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
            return findAll(view, function (it) {
                return !it.Accessible.ignored && it.Accessible.name === name && controlRoles.indexOf(it.Accessible.role) >= 0
            }, [])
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
        function texts() {
            return findAll(view, function (it) { return it.text !== undefined && typeof it.text === "string" && it.text !== "" }, [])
                .map(function (it) { return it.text })
        }
        function shows(text) {
            return texts().indexOf(text) >= 0
        }
        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i] === " " ? Qt.Key_Space : text[i])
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
        // The panel's header, summary and steps keep the side margins (the source pill too).
        function checkInsideMargins(state) {
            var parts = ["routePanelHeader", "routeSummary", "routeStepList"]
            var shown = []
            for (var k = 0; k < parts.length; ++k)
                shown = shown.concat(findAll(byObjectName(parts[k]), function (it) {
                    return it.objectName === "routeSourcePill"
                        || (!it.Accessible.ignored && controlRoles.indexOf(it.Accessible.role) >= 0)
                }, []))
            verify(shown.length > 2, state)
            for (var i = 0; i < shown.length; ++i) {
                var left = shown[i].mapToItem(root, 0, 0).x
                verify(left >= 15.5 && left + shown[i].width <= root.width - 15.5,
                       state + ": " + (shown[i].Accessible.name || shown[i].objectName) + " spans "
                       + left + " to " + (left + shown[i].width))
            }
        }
        function menuTexts(menu) {
            var out = []
            for (var i = 0; i < menu.count; ++i)
                out.push(menu.itemAt(i).text)
            return out
        }
        function routeLayer() {
            return byObjectName("routeLayer")
        }
        function panel() {
            return byObjectName("routePanel")
        }

        // ---- steps of the journeys ----
        // A destination handed over by another tab; with no fix the model asks for a start.
        function askForAStart() {
            harness.navigateTo("HG 3.04")
            tryCompare(view.screen, "modeLayer", "route")
            tryVerify(function () { harness.advance(0.5); return view.screen.model.pickingStart }, 10000)
        }
        function waitForRoute() {
            tryVerify(function () { return view.screen.model.hasRoute && !view.screen.model.routeLoading }, 10000)
        }
        // The route from the map centre, shown.
        function planFromMapCentre() {
            askForAStart()
            mouseClick(byName("Use map centre"))
            waitForRoute()
        }
        // The server answered the model's start (the avoided spots), so the next request under
        // "/api/route" is a route request.
        function waitForStartAnswered() {
            tryVerify(function () { return harness.requests("/api/route/avoid") >= 1 }, 10000)
        }
        // Drags the panel's handle by `dy` through the sheet's drag entry points and lets go at
        // rest (no fling), so it lands on the nearest detent; then the move settles.
        function dragPanelHeader(dy) {
            var c = panel().controller
            c.beginDrag()
            for (var i = 1; i <= 10; ++i)
                c.updateDrag(dy * i / 10)
            c.endDrag(dy, 0)
            tryCompare(c, "animating", false, 3000)
        }

        function test_withoutAFixThePlannerAsksForAStart() {
            var model = view.screen.model
            mouseClick(byName("Search rooms, buildings, food…"))
            type("HG 3.04")
            harness.advance(0.5)
            tryCompare(model, "searching", false, 5000)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return model.selectionId !== "" }, 5000)
            mouseClick(byName("Guide me there"))

            tryVerify(function () { return model.locatingForRoute }, 10000)
            tryVerify(function () { return shows("Finding your position…") })
            verify(shows("Starting the route as soon as we have a fix."))
            verify(byObjectName("routeTopBar") === null)
            byName("Show my position")
            checkControlsNamed("locating")

            mouseClick(byName("Pick a start instead"))
            harness.advance(0.2)
            tryVerify(function () { return model.pickingStart })
            compare(model.locatingForRoute, false)
            verify(shows("Where do you start?"))
            byName("Search a start point…")
            byName("My position")
            checkControlsNamed("picking a start")

            // Planning shows (however short, on a fast planner), then the route brings the top
            // bar and the collapsed panel.
            var recorder = createTemporaryQmlObject(
                "import QtQuick; QtObject { property var routeModel; property string seen: \"\"; "
                + "property string state: routeModel ? routeModel.statusState : \"\"; "
                + "onStateChanged: seen += state + \" \" }", test)
            recorder.routeModel = byObjectName("routeStatusCard").routeModel
            mouseClick(byName("Use map centre"))
            if (shows("Finding the best way…"))
                checkControlsNamed("loading")
            tryVerify(function () { return recorder.seen.indexOf("loading") >= 0 }, 5000, recorder.seen)
            waitForRoute()
            verify(!shows("Finding the best way…"))
            var bar = byObjectName("routeTopBar")
            verify(bar !== null)
            compare(bar.startLabel, "Map centre")
            compare(bar.destinationTitle, "HG 3.04")
            byName("Start: Map centre")
            compare(panel().detent, PanelDetent.Collapsed)
            compare(byObjectName("routeSourcePill").text, "On device")
            verify(/ min$/.test(byObjectName("routeDuration").text), byObjectName("routeDuration").text)
            byName("Start")
            checkControlsNamed("route shown")

            // The position button shows the outline symbol until the first fix arrives. The walk
            // stays started for the rest of the program, so this journey runs last (in name order).
            var locate = byName("Show my position")
            compare(locate.systemImage, "location")
            location.start()
            tryVerify(function () { harness.advance(0.5); return locate.systemImage === "location.fill" }, 10000)
        }

        function test_typedStartChangedSwappedAndEnded() {
            var model = view.screen.model
            askForAStart()
            mouseClick(byName("Search a start point…"))
            type("HG 1.04")
            harness.advance(0.5)
            tryCompare(model, "searching", false, 5000)
            verify(view.screen.searchEngaged)
            // Searching leaves the map to the results: no status card, no position button.
            verify(byObjectName("routeStatusCard") === null)
            verify(byObjectName("routeControlsRow") === null)
            var rows = []
            tryVerify(function () {
                rows = findAll(view, function (it) { return it.objectName === "hitRow" }, [])
                return rows.length > 0
            }, 5000)
            compare(rows[0].title, "HG 1.04")
            mouseClick(rows[0])
            waitForRoute()
            compare(byObjectName("routeTopBar").startLabel, "HG 1.04")

            // The start row answers a tap 8 points above its text (inside its larger target).
            var start = byName("Start: HG 1.04")
            // start.parent is the drawn row
            mouseClick(start.parent, start.parent.width / 2, -8)
            compare(model.pickingStart, true)
            verify(byObjectName("routeTopBar") === null)
            byName("Search a start point…")
            mouseClick(byName("Use map centre"))
            waitForRoute()
            compare(byObjectName("routeTopBar").startLabel, "Map centre")

            harness.clear()
            // The swap button's target reaches 4 points beyond its drawn circle.
            var swap = byName("Swap start and destination")
            // swap.parent is the drawn circle; the tap lands 3 points left of it
            mouseClick(swap.parent, -3, swap.parent.height / 2)
            compare(harness.count("impact light"), 1)
            waitForRoute()
            tryCompare(byObjectName("routeTopBar"), "destinationTitle", "Map centre")
            compare(byObjectName("routeTopBar").startLabel, "HG 3.04")

            harness.clear()
            mouseClick(byName("End route"))
            compare(harness.count("impact light"), 1)
            compare(model.hasRoute, false)
            tryCompare(view.screen, "modeLayer", "browse")
        }

        function test_panelDetentsStepsAndFloors() {
            var model = view.screen.model
            askForAStart()
            mouseClick(byName("Search a start point…"))
            type("HG 1.04")
            harness.advance(0.5)
            tryCompare(model, "searching", false, 5000)
            tryVerify(function () { return findAll(view, function (it) { return it.objectName === "hitRow" }, []).length > 0 }, 5000)
            keyClick(Qt.Key_Return)
            waitForRoute()

            var p = panel()
            var h = p.heights
            // The measured header gives the collapsed height; the sheet rests there.
            tryVerify(function () { return Math.abs(h.collapsed - Math.max(h.headerHeight + 13, 44)) < 0.01 })
            compare(h.half, Math.min(Math.max(h.collapsed, root.height - 116), h.collapsed + h.summaryHeight + 8))
            verify(h.headerHeight !== 60 && h.summaryHeight !== 180, "measured, not the first estimates")
            tryCompare(p.panel, "height", h.collapsed, 3000)

            dragPanelHeader(-(h.half - h.collapsed))
            compare(p.detent, PanelDetent.Half)
            var n = p.routeModel.stepCount
            verify(n > 1)
            var stepsButton = byName("All steps (" + n + ")")
            dragPanelHeader(-(h.full - h.half))
            compare(p.detent, PanelDetent.Full)
            compare(stepsButton.text, "Hide steps")
            mouseClick(stepsButton)
            compare(p.detent, PanelDetent.Half)
            tryCompare(p.controller, "animating", false, 3000)
            mouseClick(byName("All steps (" + n + ")"))
            compare(p.detent, PanelDetent.Full)
            tryCompare(p.controller, "animating", false, 3000)
            checkControlsNamed("full panel")
            checkInsideMargins("full panel")

            // A step on another floor brings that floor onto the map and becomes the highlighted one.
            var shown = model.levelId
            var steps = findAll(view, function (it) { return it.objectName === "routeStep" }, [])
            compare(steps.length, n)
            var other = -1
            for (var i = 0; i < n; ++i) {
                var line = p.routeModel.steps[i].levelLine
                if (line !== "" && line !== "Outside" && p.routeModel.listedStep !== i
                        && p.routeModel.steps[i].levelLine !== p.routeModel.steps[p.routeModel.listedStep].levelLine) {
                    other = i
                    break
                }
            }
            verify(other >= 0, "the route has a step on another floor")
            p.flickable.contentY = Math.max(0, Math.min(steps[other].mapToItem(p.flickable.contentItem, 0, 0).y - 50,
                                                        p.flickable.contentHeight - p.flickable.height))
            mouseClick(steps[other])
            tryVerify(function () { return model.levelId !== shown }, 5000)
            compare(p.routeModel.listedStep, other)
            compare(byObjectName("shownFloorStep").step.text, p.routeModel.steps[other].text)

            // The two report buttons each play one light haptic before they act.
            p.flickable.contentY = 0
            p.detent = PanelDetent.Half
            tryCompare(p.controller, "animating", false, 3000)
            harness.clear()
            mouseClick(byName("Report a problem with this route"))
            compare(harness.log(), ["impact light"])
            compare(model.reportSheet, true)
            model.resetReport()
            model.reportSheet = false
            harness.clear()
            mouseClick(byName("Not possible here"))
            compare(harness.log()[0], "impact light")
            compare(model.reportPicking, true)
            // Picking the spot replaces the panel.
            verify(panel() === null)
        }

        function test_routeFloorsOnTheRight() {
            planFromMapCentre()
            var model = view.screen.model
            // The building's floors beside the route, the route's own floors marked.
            var switcher = byObjectName("routeFloorSwitcher")
            verify(switcher !== null, "no floor switcher beside the route")
            verify(switcher.levels.length > 1)
            compare(JSON.stringify(switcher.highlighted), JSON.stringify(model.routeLevelIds))
            var other = switcher.levels.filter(function (l) { return l.id !== model.levelId })[0]
            mouseClick(byName("Floor " + other.name))
            tryCompare(model, "levelId", other.id, 5000)
        }

        function test_stepFreeSwitchReplans() {
            planFromMapCentre()
            var model = view.screen.model
            var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"routeSessionChanged\" }", test)
            spy.target = model
            panel().detent = PanelDetent.Half
            verify(byObjectName("stairsOrLiftChip") !== null)
            mouseClick(byName("Step-free route"))
            compare(routeServer.stepFree(), true)
            // The re-plan may already be done when the click returns (the planner runs on
            // another thread): the new route session tells that it ran.
            tryVerify(function () { return spy.count >= 1 }, 10000)
            waitForRoute()
            compare(byName("Step-free route").checked, true)
            // Step-free leaves no stairs-or-lift choice.
            verify(byObjectName("stairsOrLiftChip") === null)
            mouseClick(byName("Step-free route"))
            compare(routeServer.stepFree(), false)
            waitForRoute()
            verify(byObjectName("stairsOrLiftChip") !== null)
        }

        function test_preferLiftForThisRouteThenForAll() {
            planFromMapCentre()
            var model = view.screen.model
            var p = panel()
            p.detent = PanelDetent.Half
            var chip = byName("Stairs or lift: Stairs or lift")
            mouseClick(chip)
            var menu = p.verticalMenu
            tryCompare(menu, "opened", true, 10000)
            compare(menuTexts(menu), ["Stairs or lift", "Prefer stairs", "Prefer lift"])
            // It opens under the chip and keeps the panel's margin.
            var menuLeft = menu.background.mapToItem(root, 0, 0).x
            verify(menuLeft + menu.background.width <= root.width - 15.5, "menu reaches " + (menuLeft + menu.background.width))
            // Planning again: the chip cannot be opened meanwhile. The planner runs on another
            // thread and may be done when the click returns, so the spies tell what happened.
            var loadingSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"routeLoadingChanged\" }", test)
            loadingSpy.target = model
            var chipSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"enabledChanged\" }", test)
            chipSpy.target = chip
            mouseClick(menu.itemAt(2))
            tryVerify(function () { return loadingSpy.count >= 2 }, 10000) // loading, then done
            waitForRoute()
            compare(chipSpy.count, 2) // off while planning, then on again
            verify(chip.enabled)
            compare(chip.Accessible.name, "Stairs or lift: Prefer lift")
            compare(routeServer.routeVertical(), "any")
            compare(routeServer.serverRouteVertical(), "")

            mouseClick(chip)
            tryCompare(menu, "opened", true, 10000)
            compare(menuTexts(menu), ["Stairs or lift", "Prefer stairs", "Prefer lift", "Use for all routes"])
            mouseClick(menu.itemAt(3))
            compare(routeServer.routeVertical(), "lift")
            // Saved on the server too (the profile's PATCH).
            tryVerify(function () { return routeServer.serverRouteVertical() === "lift" }, 10000)
            compare(chip.Accessible.name, "Stairs or lift: Prefer lift")
            mouseClick(chip)
            tryCompare(menu, "opened", true, 10000)
            // The choice is the saved one now: nothing more to keep.
            compare(menuTexts(menu), ["Stairs or lift", "Prefer stairs", "Prefer lift"])
            compare(menu.itemAt(2).checked, true)
            menu.close()
        }

        function test_refusedServerRouteThenRetry() {
            routeServer.setServerRouting(true)
            waitForStartAnswered()
            askForAStart()
            routeServer.fault(404, "{\"detail\":\"no route between rooms\"}", 1, "/api/route")
            mouseClick(byName("Use map centre"))
            tryVerify(function () { return !view.screen.model.routeLoading }, 10000)
            // The fault answered this route request (the server itself has a route here).
            compare(byObjectName("routeErrorPill").message, "No route between rooms.")
            verify(!shows("Show a route with stairs"))
            byName("Cancel")
            checkControlsNamed("route error")

            mouseClick(byName("Retry"))
            waitForRoute()
            compare(byObjectName("routeSourcePill").text, "Server route")
            verify(byObjectName("routeErrorPill") === null)
        }

        function test_stepFreeFailureOffersStairsForThisRouteOnly() {
            routeServer.setServerRouting(true)
            routeServer.setStepFree(true)
            waitForStartAnswered()
            askForAStart()
            // A refusal without an explanation.
            routeServer.fault(404, "{}", 1, "/api/route")
            mouseClick(byName("Use map centre"))
            tryVerify(function () { return !view.screen.model.routeLoading }, 10000)
            compare(byObjectName("routeErrorPill").message, "No step-free route found.")
            var stairs = byName("Show a route with stairs")
            compare(stairs.Accessible.description, "Only for this route; step-free stays on in your settings")
            checkControlsNamed("step-free error")

            mouseClick(stairs)
            waitForRoute()
            compare(routeServer.stepFree(), true)
            compare(view.screen.model.toast, "No step-free route exists. This one has stairs.")
        }

        function test_serverRouteWithWarningsAndNoArrival() {
            routeServer.setServerRouting(true)
            waitForStartAnswered()
            askForAStart()
            // The server's answer: three warnings, a step with markup, a duration no clock can add.
            var route = {
                legs: [{ kind: "walk", verified: true, level_id: "QHV.HG.1",
                         coords: [[7.4377209, 46.9508242], [7.4377821, 46.9508242]] }],
                steps: [{ text: "Walk <b>east</b>", level_id: "QHV.HG.1", icon: "straight" },
                        { text: "Take the lift to floor 3", level_id: "QHV.HG.3", icon: "lift" },
                        { text: "Arrive at HG 3.04", level_id: "QHV.HG.3", icon: "arrive" }],
                distance_m: 120, duration_s: 1e308,
                warnings: ["Door A is heavy", "Ramp is steep", "Lift B is slow"]
            }
            routeServer.fault(200, JSON.stringify(route), 1, "/api/route")
            mouseClick(byName("Use map centre"))
            waitForRoute()
            var p = panel()
            p.detent = PanelDetent.Half
            function shownTexts(objectName) {
                return findAll(view, function (it) { return it.objectName === objectName }, [])
                    .map(function (it) { return it.text })
            }
            // The faulted answer is the route shown.
            compare(shownTexts("headerWarning"), route.warnings)
            compare(shownTexts("moreWarning"), [])
            compare(byObjectName("routeSourcePill").text, "Server route")
            verify(byObjectName("routeArrival") === null, "no arrival time for an endless walk")
            compare(p.routeModel.steps.map(function (s) { return s.symbol }),
                    ["arrow.up", "arrow.up.arrow.down", "flag.checkered"])
            var marked = findAll(view, function (it) { return it.objectName === "stepText" && it.text === "Walk <b>east</b>" }, [])
            verify(marked.length > 0)
            compare(marked[0].textFormat, Text.PlainText)

            // At accessibility text sizes the first warning stays in the header.
            SystemPrefs.textScale = 1.7
            compare(shownTexts("headerWarning"), ["Door A is heavy"])
            compare(shownTexts("moreWarning"), ["Ramp is steep", "Lift B is slow"])
            SystemPrefs.textScale = 1.2
            compare(shownTexts("headerWarning"), route.warnings)
        }
    }
}
