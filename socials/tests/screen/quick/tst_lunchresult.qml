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

    // The server's menu without its photos (the dev server has none to serve).
    readonly property string plainMenu: JSON.stringify([
        { id: "d-forum-1", canteen_id: "mensa-forum", name: "Lentil curry", price_student_chf: 8.0, vegetarian: true, vegan: true },
        { id: "d-forum-2", canteen_id: "mensa-forum", name: "Schnitzel with fries", price_student_chf: 8.05, vegetarian: false, vegan: false },
        { id: "d-forum-3", canteen_id: "mensa-forum", name: "Tofu bowl", price_student_chf: 6.5, vegetarian: false, vegan: true },
        { id: "d-linde-1", canteen_id: "cafe-linde", name: "Quiche", vegetarian: true, vegan: false },
        { id: "d-linde-2", canteen_id: "cafe-linde", name: "Minestrone", price_student_chf: 6.5, vegetarian: true, vegan: true },
        { id: "d-nord-1", canteen_id: "mensa-nord", name: "Fish and chips", price_student_chf: 8.05, vegetarian: false, vegan: false },
        { id: "d-see-1", canteen_id: "bistro-see", name: "Falafel wrap", price_student_chf: 8.0, vegetarian: true, vegan: true },
        { id: "d-see-2", canteen_id: "bistro-see", name: "Burger", vegetarian: false, vegan: false }
    ])

    TestCase {
        id: test
        name: "LunchResult"
        when: windowShown

        property var view: null

        function init() {
            lunchServer.reset()
            lunchServer.fault("dishes", 200, root.plainMenu)
            lunchServer.loadGroups()
            tryVerify(function () { return lunchServer.groupCount() > 0 && lunchServer.hasMe() }, 10000)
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
            reveal(target)
            mouseClick(target)
        }
        // A button of the scrolling result: brought on screen, then tapped where it is.
        function press(name) {
            const target = item(name)
            tryVerify(function () { return target.visible && target.enabled }, 5000, name + " is not tappable")
            const scroll = findChild(view, "resultScroll")
            tryVerify(function () {
                reveal(target)
                const at = target.mapToItem(root, target.width / 2, target.height / 2)
                return !scroll.moving && at.y > 0 && at.y < root.height
            }, 5000, name + " is not on screen")
            const at = target.mapToItem(root, target.width / 2, target.height / 2)
            mouseClick(root, at.x, at.y)
        }
        // Scrolls the result so that `target` is on screen (a tap lands where the finger is).
        function reveal(target) {
            const scroll = findChild(view, "resultScroll")
            if (!scroll)
                return
            const at = target.mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            wait(0)
        }
        function screen() { return item("foodRecommendation").screen }
        // The crew's round with every dish liked: the result with the others still swiping.
        function toResult() {
            tryVerify(function () { return findChild(view, "groupCard_g-lunch") !== null }, 10000)
            const scroll = findChild(view, "socialsScroll")
            const at = findChild(view, "groupCard_g-lunch").mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            tap("groupCard_g-lunch")
            tryVerify(function () { return findChild(view, "startSwiping") !== null }, 5000)
            tryVerify(function () { return !findChild(view, "socialsGroupList").busy }, 5000)
            tap("startSwiping")
            tryCompare(findChild(view, "foodSwipeDeck").screen, "contentState", "cards", 10000)
            for (let i = 0; i < 7; ++i) {
                tap("likeButton")
                harness.advance(0.26)
            }
            tryVerify(function () { return findChild(view, "foodRecommendation") !== null }, 10000)
            tryVerify(function () { return screen().view.mainBlock === "cards" }, 10000)
            tryVerify(function () { return lunchServer.isQuiet(view.lunch) }, 10000)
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
            reveal(item("topPickGuide"))
            mouseClick(item("topPickGuide"))
            compare(lunchServer.selectedTab(), "navigate")
            verify(lunchServer.destinationTitle() !== "")
            tryVerify(function () { return lunchServer.requestsEndingWith("/destination") === posts + 1 }, 10000)
        }

        function test_runnerUpGuidesWithoutTellingTheGroup() {
            toResult()
            tryVerify(function () { return findChild(view, "runnerUp_0") !== null }, 10000)
            reveal(item("runnerUp_0"))
            mouseClick(findChild(item("runnerUp_0"), "runnerUpGuide"))
            compare(lunchServer.selectedTab(), "navigate")
            wait(0)
            compare(lunchServer.requestsEndingWith("/destination"), 0)
        }

        // A member who joined the round someone else started cannot decide it for the group.
        function test_noDecideNowForAMemberWhoDidNotStart() {
            lunchServer.startRoundAs("g-lunch", "u-grace")
            toResult()
            compare(item("resultTitle").text, "Group favourite")
            verify(!screen().view.showsDecideNow)
            verify(!item("decideNowButton").visible)
        }

        // The answer's top pick names a canteen the app does not know: guiding there does
        // nothing (no tab change, no destination, no POST).
        function test_guidingToAnUnknownCanteenDoesNothing() {
            toResult()
            verify(lunchServer.recommendUnknownCanteen())
            const pull = item("resultPull")
            pull.trigger()
            tryVerify(function () { return !pull.refreshing }, 10000)
            verify(!screen().view.top.guidable)
            lunchServer.selectTab("socials")
            reveal(item("topPickGuide"))
            mouseClick(item("topPickGuide"))
            compare(lunchServer.selectedTab(), "socials")
            compare(lunchServer.destinationTitle(), "")
            // A refresh sent after the tap has its answer: a POST sent before it would be counted.
            pull.trigger()
            tryVerify(function () { return !pull.refreshing }, 10000)
            compare(lunchServer.requestsEndingWith("/destination"), 0)
        }

        function test_newRoundAfterConfirming() {
            toResult()
            harness.clear()
            press("newRoundButton")
            tryVerify(function () { return item("newRoundDialog").open })
            mouseClick(findChild(item("newRoundDialog"), "confirmButton"))
            tryVerify(function () { return findChild(view, "foodSwipeDeck") !== null }, 10000)
            compare(lunchServer.requestsEndingWith("/new-round"), 1)
            compare(harness.count("impact medium"), 1)
        }

        function test_swipeAgainAsksTheServer() {
            toResult()
            press("swipeAgainButton")
            tryVerify(function () { return lunchServer.requestsEndingWith("/restart") === 1 }, 10000)
        }

        function test_changeGroupShowsTheStartList() {
            toResult()
            press("changeGroupButton")
            tryVerify(function () { return item("groupsSection").visible }, 10000)
        }

        function test_heldDecideDisablesDecideNow() {
            toResult()
            lunchServer.fault("decide", 0, "hold")
            press("decideNowButton")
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
            pull.trigger()
            verify(pull.refreshing)
            tryVerify(function () { return !pull.refreshing }, 10000)
            verify(sessionGets() > gets)

            lunchServer.fault("session", 500, "{\"detail\":\"down\"}")
            pull.trigger()
            tryVerify(function () { return item("resultError").visible }, 10000)
            lunchServer.clearFault("session")
            reveal(item("resultError"))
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
