// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// Whole journeys on the lunch result: the real session model against the dev server, the
// result screen's confetti on the manual clock (`harness.advance`).
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: socialsComponent
        SocialsView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        id: test
        name: "LunchResult"
        when: windowShown

        property var view: null

        function init() {
            lunchServer.reset()
            lunchServer.loadGroups()
            tryVerify(function () { return lunchServer.groupCount() > 0 }, 10000)
            view = createTemporaryObject(socialsComponent, root)
            harness.clear()
        }
        function cleanup() {
            lunchServer.release()
            lunchServer.reset()
        }

        function item(name) {
            const found = findChild(view, name)
            verify(found, "no item " + name)
            return found
        }
        function tap(name) {
            const target = item(name)
            tryVerify(function () { return target.visible && target.enabled }, 5000, name + " is not tappable")
            mouseClick(target)
        }
        function screen() { return item("foodRecommendation").screen }
        // The crew's round with every dish liked: the result with the others still swiping.
        function toResult() {
            tryVerify(function () { return findChild(view, "lunchChoice_g-lunch") !== null }, 10000)
            tap("lunchChoice_g-lunch")
            tryCompare(findChild(view, "foodSwipeDeck").screen, "contentState", "cards", 10000)
            for (let i = 0; i < 7; ++i) {
                tap("likeButton")
                harness.advance(0.26)
            }
            tryVerify(function () { return findChild(view, "foodRecommendation") !== null }, 10000)
            tryCompare(screen().view, "mainBlock", "cards", 10000)
        }

        function test_roundDecidedCelebratesAndGuides() {
            toResult()
            compare(item("resultTitle").text, "Group favourite")
            compare(item("progressHeader").text, "Live progress")
            verify(item("decideNowButton").visible)
            verify(lunchServer.isLive(view.lunch))

            const confetti = signalSpy.createObject(test, { target: screen(), signalName: "showConfettiChanged" })
            lunchServer.botsAct()
            tryCompare(item("resultTitle"), "text", "It's decided", 10000)
            verify(item("resultConfetti").visible)
            verify(!view.lunch.celebrate)
            verify(!item("decideNowButton").visible)
            harness.advance(2.6)
            verify(!item("resultConfetti").visible)
            compare(confetti.count, 2)

            const posts = lunchServer.requestsEndingWith("/destination")
            mouseClick(item("topPickGuide"))
            compare(lunchServer.selectedTab(), "navigate")
            verify(lunchServer.destinationTitle() !== "")
            tryVerify(function () { return lunchServer.requestsEndingWith("/destination") === posts + 1 }, 10000)
        }

        function test_runnerUpGuidesWithoutTellingTheGroup() {
            toResult()
            tryVerify(function () { return findChild(view, "runnerUp_0") !== null }, 10000)
            mouseClick(findChild(item("runnerUp_0"), "runnerUpGuide"))
            compare(lunchServer.selectedTab(), "navigate")
            wait(0)
            compare(lunchServer.requestsEndingWith("/destination"), 0)
        }

        function test_newRoundAfterConfirming() {
            toResult()
            tap("newRoundButton")
            tryVerify(function () { return item("newRoundDialog").open })
            mouseClick(findChild(item("newRoundDialog"), "confirmButton"))
            tryVerify(function () { return findChild(view, "foodSwipeDeck") !== null }, 10000)
            compare(lunchServer.requestsEndingWith("/new-round"), 1)
            compare(harness.count("impact medium"), 1)
        }

        function test_swipeAgainAndChangeGroup_data() {
            return [{ tag: "swipe again", button: "swipeAgainButton", shown: "foodSwipeDeck" },
                    { tag: "change group", button: "changeGroupButton", shown: "lunchStart" }]
        }
        function test_swipeAgainAndChangeGroup(data) {
            toResult()
            tap(data.button)
            tryVerify(function () { const i = findChild(view, data.shown); return i !== null && i.visible }, 10000)
        }

        function test_heldDecideDisablesDecideNow() {
            toResult()
            lunchServer.fault("decide", 0, "hold")
            tap("decideNowButton")
            tryVerify(function () { return !item("decideNowButton").enabled }, 5000)
            lunchServer.clearFault("decide")
            lunchServer.release()
            tryVerify(function () { return item("decideNowButton").enabled || !item("decideNowButton").visible }, 10000)
            compare(lunchServer.requestsEndingWith("/decide"), 1)
        }

        function test_pullAndRetryRefresh() {
            toResult()
            const pull = item("resultPull")
            const gets = sessionGets()
            pull.refresh()
            verify(pull.refreshing)
            tryVerify(function () { return !pull.refreshing }, 10000)
            compare(sessionGets(), gets + 1)

            lunchServer.fault("session", 500, "{\"detail\":\"down\"}")
            pull.refresh()
            tryVerify(function () { return item("resultError").visible }, 10000)
            lunchServer.clearFault("session")
            mouseClick(findChild(item("resultError"), "retryButton"))
            tryVerify(function () { return !item("resultError").visible }, 10000)
        }

        function test_liveOnlyWhileShown() {
            toResult()
            verify(lunchServer.isLive(view.lunch))
            view.visible = false
            verify(!lunchServer.isLive(view.lunch))
            view.visible = true
            verify(lunchServer.isLive(view.lunch))
        }

        // GET requests of single sessions ("/api/food/sessions/<id>").
        function sessionGets() {
            return lunchServer.sessionGets()
        }

        property Component signalSpy: Component { SignalSpy {} }
    }
}
