// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

// The crew's lunch across the whole app, on the real models against the dev server and its
// lunch bots, time on the manual clock: the crew's page with its past lunches → "Start
// swiping" → the deck → the others finish → the result → "Change group" → the list → the
// crew's page, now with where the crew eats today → "Guide me there" → the navigate tab
// routes to that canteen.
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
        name: "CrewLunchJourney"
        when: windowShown

        property var shell: null

        function init() {
            // Runs of the services started by earlier tests reload the social data at their
            // end; none may land in the middle of the journey.
            tryCompare(ShellApp, "servicesRunning", 0, 20000)
            harness.signIn()
            verify(lunchBots.reset(), "the campus menu")
            harness.pinServerTime()
            // The services' run after the sign-in loads the user and the groups, as in the app.
            ShellApp.startServices()
            ShellApp.showProfile = false
            ShellApp.selectedTab = "socials"
            shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            tryCompare(ShellApp, "servicesRunning", 0, 20000)
            harness.clear()
        }
        function cleanup() {
            lunchBots.restore()
            ShellApp.selectedTab = "navigate"
            compare(harness.warningCount, 0, "no QML warnings")
        }

        function socials() { return shell.screen("socials") }
        // The newest item of that name: a page pushed over the list has items of the list's
        // names, and the tab's screens come and go with the lunch's phase.
        function item(name) {
            const found = findChild(socials(), name)
            verify(found, "no item " + name)
            return found
        }
        function tap(name) {
            tryVerify(function () {
                const target = findChild(socials(), name)
                return target !== null && target.visible && target.enabled
            }, 10000, name + " is not tappable")
            mouseClick(item(name))
        }
        // Scrolls `scrollName` until `target` is on screen, then taps it.
        function tapIn(scrollName, name) {
            tryVerify(function () { return findChild(socials(), name) !== null }, 10000, "no " + name)
            const scroll = item(scrollName)
            const target = item(name)
            const at = target.mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            tap(name)
        }
        function openCrew() {
            tapIn("socialsScroll", "groupCard_g-lunch")
            tryVerify(function () { return findChild(socials(), "groupDetailPage") !== null }, 10000)
            tryVerify(function () { return !item("socialsGroupList").busy }, 5000)
        }

        function test_crewRoundEndsInGuidanceToItsCanteen() {
            // The crew's page: its past lunches and the crew's verdict, nothing agreed today.
            openCrew()
            tryVerify(function () { return item("groupPastLunchesBlock").visible }, 10000)
            tryVerify(function () {
                return /^(This crew lands on |No favourite yet)/.test(item("pastLunchesVerdict").text)
            }, 10000, "the crew's verdict: " + item("pastLunchesVerdict").text)
            verify(!item("groupTodayBlock").visible)

            // A round: the user likes every card, the others finish it.
            tap("startSwiping")
            tryVerify(function () { return findChild(socials(), "foodSwipeDeck") !== null }, 10000)
            tryCompare(item("foodSwipeDeck").screen, "contentState", "cards", 10000)
            for (let i = 0; i < 40 && findChild(socials(), "foodSwipeDeck") !== null; ++i) {
                const like = findChild(socials(), "likeButton")
                if (like && like.visible && like.enabled)
                    mouseClick(like)
                harness.advance(0.26) // the card's fly-out
            }
            tryVerify(function () { return findChild(socials(), "foodRecommendation") !== null }, 10000)
            compare(lunchBots.act(), 1)
            tryVerify(function () { return lunchBots.decidedCanteen("g-lunch") !== "" }, 10000)
            const canteen = lunchBots.decidedCanteen("g-lunch")
            tryVerify(function () { return item("topPickCanteen").text !== "" }, 10000)

            // Back to the list, then the crew's page again: where the crew eats today.
            const result = item("resultScroll")
            result.contentY = Math.max(0, result.contentHeight - result.height)
            tap("changeGroupButton")
            tryVerify(function () { return findChild(socials(), "groupsSection") !== null }, 10000)
            openCrew()
            tryVerify(function () { return item("groupTodayBlock").visible }, 10000)
            compare(item("todayCanteen").text, canteen)

            // "Guide me there": the navigate tab plans the route to the canteen.
            harness.clear()
            tap("guideMeThere")
            tryCompare(ShellApp, "selectedTab", "navigate", 5000)
            const navigate = shell.screen("navigate")
            const model = navigate.screen.model
            tryVerify(function () {
                harness.advance(0.5)
                return model.pickingStart || model.hasRoute
            }, 10000, "no route asked for")
            if (!model.hasRoute)
                navigate.screen.useMapCentreAsStart()
            tryVerify(function () { return model.hasRoute }, 10000, model.routeError)
            tryCompare(findChild(navigate, "destinationText"), "text", canteen, 5000)
        }
    }
}
