// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// Whole lunch journeys on the socials tab: the real session model and deck against the dev
// server. Time runs on the manual clock (`harness.advance`): a fly-out ends after 0.25 s of it,
// a slam's haptic after 0.11 s.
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
    // Non-vegan dishes only, with a hostile and an overlong name.
    readonly property string meatDishes: JSON.stringify([
        { id: "d-forum-2", canteen_id: "mensa-forum", name: "Schnitzel with fries", price_student_chf: 8.05,
          vegetarian: false, vegan: false },
        { id: "d-see-2", canteen_id: "bistro-see", name: "<img src=\"http://127.0.0.1:9/x.png\">",
          vegetarian: false, vegan: false },
        { id: "d-long", canteen_id: "bistro-see", name: "Long ".repeat(200), vegetarian: false, vegan: false }
    ])

    TestCase {
        id: test
        name: "LunchDeck"
        when: windowShown

        property var view: null

        function init() {
            SystemPrefs.reduceMotion = false
            lunchServer.reset()
            lunchServer.fault("dishes", 200, root.plainMenu)
            lunchServer.loadGroups()
            tryVerify(function () { return lunchServer.groupCount() > 0 }, 10000)
            view = createTemporaryObject(socialsComponent, root)
            harness.clear()
        }
        function cleanup() {
            SystemPrefs.reduceMotion = false
            lunchServer.release()
            lunchServer.reset()
        }

        function item(name) {
            const found = findChild(view, name)
            verify(found, "no item " + name)
            return found
        }
        function deckScreen() { return item("foodSwipeDeck").screen }
        function tap(name) {
            const target = item(name)
            tryVerify(function () { return target.visible && target.enabled }, 5000, name + " is not tappable")
            mouseClick(target)
        }
        // A round from the list: "" the solo card, else the group's card, then its page's
        // "Start swiping".
        function start(groupId) {
            const card = groupId === "" ? "soloCard" : "groupCard_" + groupId
            tryVerify(function () { return findChild(view, card) !== null }, 10000)
            const scroll = item("socialsScroll")
            const at = item(card).mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            tap(card)
            if (groupId !== "") {
                tryVerify(function () { return findChild(view, "startSwiping") !== null }, 5000)
                tryVerify(function () { return !item("socialsGroupList").busy }, 5000)
                tap("startSwiping")
            }
            tryVerify(function () { return findChild(view, "foodSwipeDeck") !== null })
            // The deck has sprung in: its geometry is at rest.
            tryCompare(item("lunchDeckLoader"), "scale", 1, 5000)
            // "Start swiping" plays its own tap; the counts the tests read are the deck's.
            harness.clear()
        }
        function startCrew() {
            start("g-lunch")
            tryCompare(deckScreen(), "contentState", "cards", 10000)
        }
        // One fly-out: 0.25 s of clock, and the swipe it hands over.
        function flyOut() {
            harness.advance(0.26)
        }
        // A mouse drag of the top card by `dx` points, in slow steps so its release is slow.
        // In the window's coordinates: the card itself moves under the finger.
        property point dragStart
        function dragTopCard(dx, release) {
            const card = item("topCard")
            dragStart = card.mapToItem(root, card.width / 2, card.height / 2)
            const x = dragStart.x
            const y = dragStart.y
            mousePress(root, x, y)
            const steps = Math.ceil(Math.abs(dx) / 4)
            for (let i = 1; i <= steps; ++i)
                mouseMove(root, x + dx * i / steps, y, 16)
            // Resting a moment before letting go: no fling.
            mouseMove(root, x + dx, y, 120)
            mouseMove(root, x + dx, y, 120)
            if (release)
                mouseRelease(root, x + dx, y)
        }
        function releaseDrag(dx) {
            mouseRelease(root, dragStart.x + dx, dragStart.y)
        }

        function test_crewShowsCardsWithHeader() {
            startCrew()
            compare(item("deckTitle").text, "Lunch crew")
            compare(item("deckProgress").text, "1 / 7")
            verify(item("deckProgress").visible)
            verify(item("doneButton").visible)
            compare(item("credit").text, "Dish photos: test kitchen")
        }

        function test_theSoloCardLeadsToTheDeckByPhaseAndBack() {
            const firstList = view.screen.list
            verify(item("socialsListLoader").active)
            tryVerify(function () { return findChild(view, "groupCard_g-lunch") !== null }, 10000)
            compare(findChild(item("groupCard_g-lunch"), "groupTitle").text, "Lunch crew")
            start("")
            compare(item("lunchChoices").phase, "swiping")
            tryVerify(function () { return findChild(view, "groupsSection") === null })
            tap("backButton")
            tryVerify(function () { return item("groupsSection").visible })
            // A fresh list with its state afresh.
            verify(view.screen.list !== firstList)
            compare(view.screen.list.openGroupId, "")
        }

        function test_soloIsJustMe() {
            start("")
            tryCompare(deckScreen(), "contentState", "cards", 10000)
            compare(item("deckTitle").text, "Just me")
        }

        function test_likeTwiceSwipesOnce() {
            startCrew()
            const top = deckScreen().cards[0].id
            tap("likeButton")
            verify(deckScreen().flying)
            verify(!item("likeButton").enabled)
            mouseClick(item("likeButton"))
            flyOut()
            tryVerify(function () { return lunchServer.requestsEndingWith("/swipes") === 1 }, 5000)
            compare(lunchServer.votes()[top], true)
            compare(Object.keys(lunchServer.votes()).length, 1)
            compare(harness.count("impact light"), 1)
            compare(item("deckProgress").text, "2 / 7")
        }

        function test_dragOf110SpringsBack111Swipes() {
            startCrew()
            const first = deckScreen().cards[0].id
            dragTopCard(110, true)
            compare(deckScreen().flying, false)
            compare(deckScreen().offsetX, 0)
            compare(deckScreen().cards[0].id, first)
            dragTopCard(111, true)
            verify(deckScreen().flying)
            flyOut()
            tryVerify(function () { return lunchServer.votes()[first] === true }, 5000)
            verify(deckScreen().cards[0].id !== first)
        }

        function test_cardBelowTakesNoTouches() {
            startCrew()
            const below = item("belowCard")
            const top = item("topCard")
            verify(below.visible)
            verify(!below.enabled)
            verify(top.enabled)
            compare(below.scale, 0.95)
            // 10 points lower than the top card at rest, before scaling about the same centre.
            const belowCentre = below.mapToItem(root, below.width / 2, below.height / 2)
            const topCentre = top.mapToItem(root, top.width / 2, top.height / 2)
            // Within a hundredth of a point: the cards' centres come out of float transforms.
            fuzzyCompare(belowCentre.y - topCentre.y, 10, 0.01)
            fuzzyCompare(belowCentre.x, topCentre.x, 0.01)
        }

        function test_veganWithNothingVeganShowsClearFilters() {
            lunchServer.fault("dishes", 200, root.meatDishes)
            startCrew()
            tap("veganChip")
            tryCompare(deckScreen(), "contentState", "filtersExcludeAll")
            verify(!item("deckProgress").visible)
            const state = item("filtersState")
            compare(findChild(state, "message").text, "No dishes match these filters.")
            tap("priceCapChip")
            mouseClick(findChild(state, "actionButton"))
            tryCompare(deckScreen(), "contentState", "cards")
            compare(view.lunch.filterVegan, false)
            compare(view.lunch.filterPriceCap, false)
            compare(item("veganChip").selected, false)
            compare(item("priceCapChip").selected, false)
        }

        function test_serverTextIsPlain() {
            const dishes = JSON.parse(root.meatDishes)
            dishes[0].image_url = "/media/dishes/missing.png"
            lunchServer.fault("dishes", 200, JSON.stringify(dishes))
            startCrew()
            for (let i = 0; i < 3; ++i) {
                const name = item("topCard").dish.name
                const label = findChild(item("topCard"), "dishName")
                compare(label.text, name)
                compare(label.textFormat, Text.PlainText)
                if (name.startsWith("Long")) {
                    verify(label.truncated)
                    verify(label.lineCount <= 2)
                }
                if (name.startsWith("Schnitzel")) {
                    // The photo answers 404: the dish symbol shows.
                    tryCompare(findChild(item("topCard"), "photo"), "phase", "tile", 5000)
                }
                tap("nopeButton")
                flyOut()
            }
        }

        function test_lastCardCountsThenShowsTheResult() {
            lunchServer.fault("done", 0, "hold")
            startCrew()
            for (let i = 0; i < 7; ++i) {
                tap("likeButton")
                flyOut()
            }
            // The model leaves the deck at once, while its done answer is held at the server.
            tryVerify(function () { return item("foodRecommendation").visible }, 5000)
            tryVerify(function () { return lunchServer.held() === 1 }, 5000)
            lunchServer.clearFault("done")
            lunchServer.release()
            tryVerify(function () { return lunchServer.requestsEndingWith("/done") === 1 }, 10000)
            const leading = function () {
                return ["Mensa Forum", "Café Linde", "Bistro am See"].includes(item("topPickCanteen").text)
            }
            for (let i = 0; i < 100 && !leading(); ++i)
                wait(100)
            verify(leading(), item("topPickCanteen").text)
            // The actions end the result's scrolling column.
            const scroll = item("resultScroll")
            scroll.contentY = Math.max(0, scroll.contentHeight - scroll.height)
            tap("changeGroupButton")
            tryVerify(function () { return item("groupsSection").visible })
        }

        function test_noCanteenOpenGoesBackToGroups() {
            lunchServer.fault("canteens", 200, JSON.stringify([{ id: "mensa-nord", name: "Nord", open_today: false }]))
            start("g-lunch")
            tryCompare(deckScreen(), "contentState", "noCanteensOpen", 10000)
            mouseClick(findChild(item("noCanteensState"), "actionButton"))
            tryVerify(function () { return item("groupsSection").visible })
            tryVerify(function () { return findChild(view, "foodSwipeDeck") === null })
        }

        function test_failedStartRetries() {
            lunchServer.fault("start", 500, "{\"detail\":\"down\"}")
            start("g-lunch")
            tryCompare(deckScreen(), "contentState", "startFailed", 10000)
            lunchServer.clearFault("start")
            const state = item("startFailedState")
            mouseClick(findChild(state, "actionButton"))
            tryCompare(deckScreen(), "contentState", "cards", 10000)
            compare(item("deckTitle").text, "Lunch crew")
        }

        function test_failedStartBackToGroups() {
            lunchServer.fault("start", 500, "{\"detail\":\"down\"}")
            start("g-lunch")
            tryCompare(deckScreen(), "contentState", "startFailed", 10000)
            tap("backToGroupsButton")
            tryVerify(function () { return item("groupsSection").visible })
        }

        function test_errorPillRetryDismisses() {
            startCrew()
            lunchServer.fault("swipes", 500, "{\"detail\":\"no\"}")
            tap("likeButton")
            flyOut()
            // The save and its three retries after 1, 2 and 4 s of clock, each once its failure
            // came back.
            tryVerify(function () {
                harness.advance(1)
                return view.lunch.errorText !== ""
            }, 20000)
            const pill = item("errorPill")
            verify(pill.visible)
            mouseClick(findChild(pill, "retryButton"))
            compare(view.lunch.errorText, "")
            verify(!pill.visible)
        }

        function test_doneDuringFlyOutSavesTheLikeFirst() {
            startCrew()
            const liked = deckScreen().cards[0].id
            tap("likeButton")
            mouseClick(item("doneButton"))
            mouseClick(item("doneButton"))
            compare(harness.count("impact medium"), 1)
            // Nothing is finished while the card flies.
            compare(lunchServer.requestsEndingWith("/done"), 0)
            flyOut()
            tryVerify(function () { return lunchServer.requestsEndingWith("/done") === 1 }, 10000)
            compare(lunchServer.requestsEndingWith("/batch"), 1)
            const votes = lunchServer.votes()
            compare(votes[liked], true)
            compare(Object.keys(votes).length, 7)
            tryVerify(function () { return item("foodRecommendation").visible }, 10000)
        }

        function test_feedbackOfSwipesDoneAndSlam() {
            startCrew()
            dragTopCard(120, false)
            compare(deckScreen().slam, 1)
            compare(harness.count("impact medium"), 0)
            harness.advance(0.1)
            compare(harness.count("impact medium"), 0)
            harness.advance(0.02)
            compare(harness.count("impact medium"), 1)
            releaseDrag(120)
            compare(harness.count("impact light"), 1)
            flyOut()
            tap("nopeButton")
            compare(harness.count("impact light"), 2)
            // The button's fly-out slams the pass stamp; its haptic follows 0.11 s later.
            compare(deckScreen().slam, -1)
            flyOut()
            compare(harness.count("impact medium"), 2)
            tap("doneButton")
            compare(harness.count("impact medium"), 3)
        }

        function test_reduceMotionSlamsAtOnceWithoutTheRun() {
            SystemPrefs.reduceMotion = true
            startCrew()
            const runs = deckScreen().slamRun
            dragTopCard(-120, false)
            compare(deckScreen().slam, -1)
            compare(harness.count("impact medium"), 1)
            compare(deckScreen().slamRun, runs)
            compare(findChild(item("topCard"), "nopeStamp").rotation, 14)
            compare(findChild(item("topCard"), "nopeStamp").opacity, 1)
            compare(item("topCard").jolt, 0)
            releaseDrag(-120)
        }

        function test_leavingMidFlyOutTouchesNoDeadScreen() {
            startCrew()
            const liked = deckScreen().cards[0].id
            tap("likeButton")
            tap("backButton")
            tryVerify(function () { return item("groupsSection").visible })
            tryVerify(function () { return findChild(view, "foodSwipeDeck") === null })
            // The screen is gone: the vote it was flying out reached the model all the same,
            // and the screen's wait ends without touching it.
            tryCompare(view.lunch, "swipedVisible", 1)
            flyOut()
            wait(50)
            compare(item("lunchChoices").phase, "groups")
            // The start list still works: the same lunch starts again.
            start("g-lunch")
            tryCompare(deckScreen(), "contentState", "cards", 10000)
            verify(liked !== "")
        }
    }
}
