// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// The route top bar and the route status card on their own, their inputs set directly (stand-in
// models that record the calls the views make).
Item {
    id: root
    width: 390
    height: 844

    QtObject {
        id: fakeNav
        property string routeError: ""
        property bool stepFreeFailed: false
        property var calls: []
        function note(name) { calls = calls.concat([name]) }
        function clearRoute() { note("clearRoute") }
        function changeStart() { note("changeStart") }
        function swapStartAndDestination() { note("swap") }
        function cancelPositionWait() { note("cancelPositionWait") }
        function useMapCentreAsStart() { note("useMapCentreAsStart") }
        function useMyLocationAsStart() { note("useMyLocationAsStart") }
    }
    QtObject {
        id: fakeRoute
        property string statusState: "none"
        property var calls: []
        function retry() { calls = calls.concat(["retry"]) }
        function showRouteWithStairs() { calls = calls.concat(["stairs"]) }
        function endRoute() { calls = calls.concat(["endRoute"]) }
    }

    Component {
        id: cardComponent
        NavRouteStatusCard {
            width: 358
            navModel: fakeNav
            routeModel: fakeRoute
        }
    }
    Component {
        id: barComponent
        NavRouteTopBar {
            width: 358
            navModel: fakeNav
            routeModel: fakeRoute
        }
    }

    TestCase {
        name: "NavRouteViews"
        when: windowShown

        function init() {
            fakeNav.routeError = ""
            fakeNav.stepFreeFailed = false
            fakeNav.calls = []
            fakeRoute.calls = []
            fakeRoute.statusState = "none"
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
        function buttons(item) {
            return findAll(item, function (it) { return it.Accessible.role === Accessible.Button && !it.Accessible.ignored }, [])
                .map(function (it) { return it.Accessible.name })
        }
        function byName(item, name) {
            var found = findAll(item, function (it) { return it.Accessible.role === Accessible.Button && it.Accessible.name === name }, [])
            verify(found.length > 0, "no button " + name)
            return found[0]
        }

        // Both cards stand on the screen's one glass card (its fill, hairline and shadow).
        function test_cardsStandOnTheGlassCard_data() {
            return [{ tag: "status card", component: cardComponent }, { tag: "top bar", component: barComponent }]
        }
        function test_cardsStandOnTheGlassCard(data) {
            var card = createTemporaryObject(data.component, root)
            var fill = findChild(card, "glassFill")
            verify(fill !== null, "no glass card")
            compare(fill.radius, 16)
            compare(fill.width, card.width)
            compare(fill.height, card.height)
        }

        function test_errorStates_data() {
            return [
                { tag: "empty error text, step-free kept", error: "", stepFree: false, buttons: ["Retry", "Cancel"] },
                { tag: "step-free failed", error: "No step-free route found.", stepFree: true,
                  buttons: ["Retry", "Show a route with stairs", "Cancel"] }
            ]
        }
        function test_errorStates(data) {
            fakeNav.routeError = data.error
            fakeNav.stepFreeFailed = data.stepFree
            fakeRoute.statusState = "error"
            var card = createTemporaryObject(cardComponent, root)
            compare(buttons(card), data.buttons)
            compare(findAll(card, function (it) { return it.objectName === "routeErrorPill" }, [])[0].message, data.error)
            mouseClick(byName(card, "Retry"))
            if (data.stepFree)
                mouseClick(byName(card, "Show a route with stairs"))
            mouseClick(byName(card, "Cancel"))
            compare(fakeRoute.calls, data.stepFree ? ["retry", "stairs"] : ["retry"])
            compare(fakeNav.calls, ["clearRoute"])
        }

        function test_eachStateItsButtons_data() {
            return [
                { tag: "locating", state: "locating", buttons: ["Pick a start instead"], call: "cancelPositionWait" },
                { tag: "loading", state: "loading", buttons: ["Cancel"], call: "clearRoute" },
                { tag: "choosing a start", state: "choosingStart",
                  buttons: ["Use map centre", "My position", "Cancel"], call: "useMapCentreAsStart" },
                { tag: "nothing", state: "none", buttons: [], call: "" }
            ]
        }
        function test_eachStateItsButtons(data) {
            fakeRoute.statusState = data.state
            var card = createTemporaryObject(cardComponent, root)
            compare(buttons(card), data.buttons)
            if (data.call !== "") {
                mouseClick(byName(card, data.buttons[0]))
                compare(fakeNav.calls, [data.call])
            }
        }

        function test_longTextsStayOnOneLineAndKeepTheButtons() {
            var bar = createTemporaryObject(barComponent, root, { destinationTitle: "HG 3.04", startLabel: "Map centre" })
            var shortHeight = bar.height
            var longText = "A very long place name that goes on and on well past the width of any phone screen"
            bar.destinationTitle = longText
            bar.startLabel = longText
            compare(bar.height, shortHeight)
            var dest = findAll(bar, function (it) { return it.objectName === "destinationText" }, [])[0]
            var start = findAll(bar, function (it) { return it.objectName === "startLabelText" }, [])[0]
            verify(dest.truncated)
            verify(start.truncated)
            compare(dest.lineCount, 1)
            var end = byName(bar, "End route")
            var swap = byName(bar, "Swap start and destination")
            verify(end.mapToItem(bar, 0, 0).x + end.width <= bar.width, "end button inside the card")
            verify(swap.mapToItem(bar, 0, 0).x + swap.width <= end.mapToItem(bar, 0, 0).x + 4)
            compare(byName(bar, "Start: " + longText).Accessible.description, "Choose a different starting point")
            mouseClick(end)
            mouseClick(swap)
            mouseClick(byName(bar, "Start: " + longText))
            compare(fakeRoute.calls, ["endRoute"])
            compare(fakeNav.calls, ["swap", "changeStart"])
        }
    }
}
