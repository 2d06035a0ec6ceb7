// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// Whole journeys on the navigate screen: the real screen and model against the dev server and
// the sample campus. Controls are found by their accessible names; time runs on the manual
// clock (`harness.advance`).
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

    SignalSpy {
        id: animatedSpy
        target: test.view ? test.view.screen : null
        signalName: "listDetentAnimated"
    }

    TestCase {
        id: test
        name: "NavigateScreen"
        when: windowShown

        property var view: null

        readonly property var controlRoles: [Accessible.Button, Accessible.EditableText, Accessible.CheckBox,
            Accessible.RadioButton, Accessible.ComboBox, Accessible.Slider, Accessible.PageTab]

        function init() {
            ThemeStore.setMarauder(false)
            friendFixes.clear()
            harness.failPath("")
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            // The model's start (venue from the dev server) settles.
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            harness.clear()
        }
        function cleanup() {
            ThemeStore.setMarauder(false)
            friendFixes.clear()
            harness.failPath("")
        }

        // Every visible item under `item` whose test returns true, depth first.
        function findAll(item, accept, out) {
            if (!item || !item.visible)
                return out
            if (accept(item))
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findAll(item.children[i], accept, out)
            return out
        }
        function byName(name) {
            var found = findAll(view, function (it) {
                return !it.Accessible.ignored && it.Accessible.name === name
            }, [])
            verify(found.length > 0, "no visible control named " + name)
            return found[0]
        }
        function byObjectName(name) {
            var found = findAll(view, function (it) { return it.objectName === name }, [])
            return found.length > 0 ? found[0] : null
        }
        function isShown(name) {
            return byObjectName(name) !== null
        }
        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i] === " " ? Qt.Key_Space : text[i])
        }
        // Lets the debounced search run on the manual clock and waits for its answer.
        function settleSearch() {
            harness.advance(0.5)
            tryCompare(view.screen.model, "searching", false, 5000)
        }
        function hitRows() {
            return findAll(view, function (it) { return it.objectName === "hitRow" }, [])
        }
        // Each control with a role a user acts on has a name and a hint.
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

        function test_searchJourney() {
            var model = view.screen.model
            verify(isShown("chipRow"))
            verify(!isShown("searchOverlay"))
            checkControlsNamed("browse")

            mouseClick(byName("Search rooms, buildings, food…"))
            tryCompare(view.screen, "searchEngaged", true)
            verify(isShown("searchOverlay"))
            verify(!isShown("chipRow"))
            verify(!isShown("mapControlsRow"))
            verify(model.searchActive)
            byName("Cancel")

            type("qz")
            compare(model.query, "qz")
            settleSearch()
            var empty = byObjectName("emptyState")
            verify(empty !== null)
            compare(empty.message, "Keep typing — searching needs at least 3 characters. “qz” matches too much to narrow down.")
            compare(empty.systemImage, "character.cursor.ibeam")

            mouseClick(byName("Clear search"))
            compare(model.query, "")
            verify(view.screen.searchFocused)
            type("HG 3.04")
            settleSearch()
            tryVerify(function () { return hitRows().length > 0 }, 5000)
            var rows = hitRows()
            compare(rows[0].title, "HG 3.04")
            verify(/^[0-9.]+ (m|km)$/.test(rows[0].distance), "distance: " + rows[0].distance)
            verify(byObjectName("emptyState") === null)
            checkControlsNamed("results")

            mouseClick(byName("Clear search"))
            compare(model.query, "")
            verify(view.screen.searchEngaged)
            mouseClick(byName("Cancel"))
            compare(view.screen.searchEngaged, false)
            compare(view.screen.searchFocused, false)
            compare(model.searchActive, false)
            verify(isShown("chipRow"))
            verify(!isShown("searchOverlay"))
        }

        function test_chipsSwitchModesAndBumpTheHalfPanel() {
            var model = view.screen.model
            compare(view.screen.listDetent, PanelDetent.Half)
            mouseClick(byName("Food"))
            compare(model.mode, "food")
            compare(view.screen.browseListMode, "food")
            verify(isShown("browsePanel"))
            compare(byObjectName("browsePanel").title, "Food nearby")
            // A mode change at half height bumps the panel instead of moving it.
            compare(view.screen.listBump, 1)
            mouseClick(byName("Food"))
            compare(model.mode, "")
            verify(!isShown("browsePanel"))
            compare(view.screen.listBump, 1)
            mouseClick(byName("Food"))
            mouseClick(byName("Friends"))
            compare(model.mode, "friends")
            compare(byObjectName("browsePanel").title, "Friends")
            compare(byObjectName("browsePanel").trailing, "")
            compare(view.screen.listBump, 3)
            compare(byName("Friends").Accessible.selected, true)
            compare(byName("Food").Accessible.selected, false)
        }

        function test_aModeBringsItsPanelUpOnTheModeSpring() {
            var spring = findChild(view, "modeSpring")
            compare(spring.response, 0.38)
            compare(spring.dampingFraction, 0.86)
            spring.manualClock = true
            mouseClick(byName("Food"))
            var fold = byObjectName("browseFold")
            var top = function () { return fold.mapToItem(view, 0, 0).y }
            compare(top(), view.height)
            spring.advance(0.1)
            verify(top() > 0 && top() < view.height, "after 0.1 s at " + top())
            spring.advance(2)
            compare(top(), 0)
            // A search hides it; when the search ends it is there again at once.
            mouseClick(byName("Search rooms, buildings, food…"))
            tryCompare(view.screen, "searchEngaged", true)
            verify(!isShown("browsePanel"))
            mouseClick(byName("Cancel"))
            tryCompare(view.screen, "searchEngaged", false)
            verify(!spring.running)
            compare(byObjectName("browseFold").mapToItem(view, 0, 0).y, 0)
        }

        function test_aModeThatTakesThePanelAwayLetsItSlideOut() {
            var spring = findChild(view, "modeSpring")
            spring.manualClock = true
            mouseClick(byName("Food"))
            spring.advance(2)
            var top = function () { return byObjectName("browseFold").mapToItem(view, 0, 0).y }
            mouseClick(byName("Food"))
            compare(view.screen.browseListMode, "")
            // Still there, as it was, and on its way down.
            verify(isShown("browsePanel"))
            compare(byObjectName("browsePanel").title, "Food nearby")
            compare(top(), 0)
            spring.advance(0.1)
            verify(top() > 0 && top() < view.height, "after 0.1 s at " + top())
            spring.advance(2)
            verify(!isShown("browsePanel"))
            compare(view.screen.panelMode, "")
            // The next mode's panel rises from the bottom edge again.
            mouseClick(byName("Study places"))
            compare(top(), view.height)
            spring.advance(2)
            compare(top(), 0)
        }

        function test_foodPanelCountsOpenCanteens() {
            mouseClick(byName("Food"))
            tryCompare(view.screen.model, "foodLoading", false, 5000)
            var panel = byObjectName("browsePanel")
            compare(panel.trailing, view.screen.browseListTrailing)
            verify(/^[0-9]+ open now$/.test(panel.trailing), "trailing: " + panel.trailing)
            mouseClick(byName("Study places"))
            compare(panel.trailing, "")
            verify(/^Study places in ./.test(panel.title), "title: " + panel.title)
        }

        function test_modeChangeAwayFromHalfAnimatesToHalf_data() {
            return [
                { tag: "collapsed", detent: PanelDetent.Collapsed },
                { tag: "full", detent: PanelDetent.Full }
            ]
        }
        function test_modeChangeAwayFromHalfAnimatesToHalf(data) {
            mouseClick(byName("Food"))
            view.screen.listDetent = data.detent
            compare(byObjectName("browsePanel").detent, data.detent)
            var bumps = view.screen.listBump
            animatedSpy.clear()
            mouseClick(byName("Study places"))
            compare(animatedSpy.count, 1)
            compare(view.screen.listDetent, PanelDetent.Half)
            compare(byObjectName("browsePanel").detent, PanelDetent.Half)
            compare(view.screen.listBump, bumps)
        }

        function test_venueErrorPillRetryLoadsAgain() {
            // A second screen that starts while the server fails its bundle list.
            harness.failPath("/api/bundles/")
            view.visible = false
            view = createTemporaryObject(viewComponent, root)
            tryCompare(view.screen, "venueError", "Offline: using the cached map.", 10000)
            verify(isShown("venueErrorPill"))
            harness.failPath("")
            mouseClick(byName("Retry"))
            tryCompare(view.screen, "venueError", "", 10000)
            verify(!isShown("venueErrorPill"))
            // The venue is read again from the server; under the sanitizers beside a full
            // parallel test run that has taken more than 10 s.
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 30000)
        }

        function test_friendAgesOffTheMapWithoutNews() {
            var model = view.screen.model
            friendFixes.share("friend-1", 880)
            mouseClick(byName("Friends"))
            compare(model.mode, "friends")
            // A visible friend keeps the panel away.
            compare(view.screen.browseListMode, "")
            harness.advance(19)
            compare(view.screen.browseListMode, "")
            // 900 s old: off the map, and the panel comes back with no word from the source.
            harness.advance(1.1)
            compare(view.screen.browseListMode, "friends")
            verify(isShown("browsePanel"))
        }

        function test_fullPanelHidesTheMapControls() {
            var row = byObjectName("mapControlsRow")
            verify(row.enabled)
            byName("Show my position")
            mouseClick(byName("Food"))
            view.screen.listDetent = 2
            compare(row.opacity, 0)
            verify(!row.enabled)
            verify(row.Accessible.ignored)
            view.screen.listDetent = 1
            compare(row.opacity, 1)
            verify(row.enabled)
            byName("Show my position")
        }

        function test_destinationFromAnotherTabPlansARoute() {
            harness.navigateTo("HG 3.04")
            tryCompare(view.screen, "modeLayer", "route")
            verify(!isShown("chipRow"))
        }

        function test_returnPicksFirstHit() {
            var model = view.screen.model
            mouseClick(byName("Search rooms, buildings, food…"))
            type("HG 3.04")
            settleSearch()
            tryVerify(function () { return hitRows().length > 0 }, 5000)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return model.selectionId !== "" }, 5000)
            compare(model.query, "")
            compare(model.searchActive, false)
            compare(view.screen.searchEngaged, false)
            // The place's sheet is up; sending it away ends the selection.
            verify(isShown("detailSheet"))
            view.screen.detailContentHeight(100)
            compare(view.screen.detailSheetH, 190)
            keyClick(Qt.Key_Escape)
            compare(model.selectionId, "")
            compare(view.screen.detailSheetH, 330)
            tryVerify(function () { return !isShown("detailSheet") }, 5000)
        }

        function test_guideFromTheDetailSheetPlansARoute() {
            var model = view.screen.model
            mouseClick(byName("Search rooms, buildings, food…"))
            type("HG 3.04")
            settleSearch()
            tryVerify(function () { return hitRows().length > 0 }, 5000)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return model.selectionId !== "" }, 5000)
            view.screen.detailContentHeight(100)
            mouseClick(byName("Guide me there"))
            // The sheet goes as it does when dismissed, and the model plans the route.
            compare(model.selectionId, "")
            compare(view.screen.detailSheetH, 330)
            tryCompare(view.screen, "modeLayer", "route")
            // No fix comes within the model's wait, so it asks where to start; the map centre
            // will do.
            tryVerify(function () { harness.advance(0.5); return model.pickingStart }, 10000)
            view.screen.useMapCentreAsStart()
            tryVerify(function () { return model.hasRoute }, 10000)
            tryVerify(function () { return !isShown("detailSheet") }, 5000)
            verify(!isShown("chipRow"))
        }

        function test_voiceSearchOfferedAsTheRecogniserWasAtTheLastReturn() {
            verify(view.screen.micAvailable)
            harness.setSpeechLocales([])
            // Read when the app comes back to the foreground, not on every redraw.
            mouseClick(byName("Search rooms, buildings, food…"))
            byName("Voice search")
            appState.background()
            appState.foreground()
            compare(view.screen.micAvailable, false)
            compare(findAll(view, function (it) { return it.Accessible.name === "Voice search" }, []).length, 0)
            harness.setSpeechLocales(["en-US"])
            appState.background()
            appState.foreground()
            compare(view.screen.micAvailable, true)
        }

        function test_resultsFollowTheBarHeight() {
            mouseClick(byName("Search rooms, buildings, food…"))
            var list = byObjectName("resultsList")
            var bar = view.screen.searchBarH
            var top = list.y
            // 8 points under the bar, which lies 6 points into the column.
            compare(top, bar + 6 + 8)
            view.screen.reportSearchBarHeight(bar + 30)
            compare(list.y, top + 30)
            view.screen.reportSearchBarHeight(bar + 30.4)
            compare(list.y, top + 30)
        }

        function test_flickDropsFocus() {
            mouseClick(byName("Search rooms, buildings, food…"))
            type("HG 3.0")
            settleSearch()
            tryVerify(function () { return hitRows().length > 0 }, 5000)
            var list = byObjectName("resultsList")
            var x = list.width / 2
            var y = list.height / 2
            mousePress(list, x, y)
            for (var step = 1; step <= 6; ++step)
                mouseMove(list, x, y - step * 30, 16)
            mouseRelease(list, x, y - 180)
            tryCompare(view.screen, "searchFocused", false)
            // The text keeps the search engaged.
            verify(view.screen.searchEngaged)
        }

        function test_dictationSearches() {
            var model = view.screen.model
            verify(view.screen.micAvailable)
            mouseClick(byName("Voice search"))
            verify(model.searchActive)
            verify(harness.answerSpeech(true))
            verify(harness.answerMicrophone(true))
            tryCompare(view.screen.voice, "isListening", true)
            verify(view.screen.searchEngaged)
            var line = byObjectName("listeningLine")
            verify(line !== null)
            byName("Stop voice search")
            verify(harness.deliverSpeech("HG 3.04", true))
            compare(model.query, "HG 3.04")
            verify(model.searchActive)
            tryCompare(view.screen.voice, "isListening", false)
            compare(ThemeStore.marauder, false)
        }

        function test_refusedDictationShowsADismissableError() {
            mouseClick(byName("Voice search"))
            verify(harness.answerSpeech(false))
            tryCompare(view.screen.voice, "errorMessage", "Allow Speech Recognition in Settings to search by voice.")
            // Nothing typed, no focus, no dictation: the column shows the error under the bar.
            compare(view.screen.searchEngaged, false)
            verify(isShown("dictationErrorRow"))
            checkControlsNamed("dictation error")
            mouseClick(byName("Dismiss"))
            compare(view.screen.voice.errorMessage, "")
            verify(!isShown("dictationErrorRow"))
        }

        function test_dictatedThemePhraseSwitchesTheme() {
            var model = view.screen.model
            model.query = "abc"
            mouseClick(byName("Voice search"))
            verify(harness.answerSpeech(true))
            verify(harness.answerMicrophone(true))
            tryCompare(view.screen.voice, "isListening", true)
            var reveal = byObjectName("mapInkReveal")
            verify(!reveal.active)
            verify(harness.deliverSpeech("A brittle kettle hums by my old rug", false))
            compare(ThemeStore.marauder, true)
            // The parchment map is inked in from the centre, replayed with the theme's revision.
            verify(reveal.active)
            compare(reveal.trigger, ThemeStore.revision)
            compare(reveal.origin, Qt.point(0.5, 0.5))
            verify(reveal.progress < 1)
            tryCompare(reveal, "progress", 1, 5000)
            compare(model.query, "abc")
            // The phrase ends dictation.
            tryCompare(view.screen.voice, "isListening", false)
        }

        function test_toastReplacementGetsItsWholeTime() {
            var model = view.screen.model
            model.setToastText("First notice")
            verify(isShown("toast"))
            harness.advance(1.5)
            model.setToastText("Second notice")
            harness.advance(1.5)
            // 3 s after the first, 1.5 s after the second: the second stays.
            compare(model.toast, "Second notice")
            harness.advance(1.0)
            compare(model.toast, "Second notice")
            harness.advance(0.2)
            compare(model.toast, "")
            verify(!isShown("toast"))
            var said = harness.announcements()
            compare(said.filter(function (s) { return s === "First notice" }).length, 1)
            compare(said.filter(function (s) { return s === "Second notice" }).length, 1)
        }

        // The invite's code fits in half the screen: the sheet opens there, the map still in
        // sight above it, and again at half after the user had pulled it up to full.
        function test_inviteSheetOpensAtHalfHeight() {
            view.screen.showInvite = true
            var sheet = byObjectName("inviteSheet")
            verify(sheet !== null && sheet.open)
            var half = 0.5 * (sheet.height - sheet.topInset)
            compare(sheet.panel.height, half)
            sheet.detentIndex = 1
            verify(sheet.panel.height > half)
            view.screen.showInvite = false
            view.screen.showInvite = true
            compare(sheet.panel.height, half)
        }

        function test_inviteSheetTwiceMakesOneInvite() {
            var before = harness.requests("/api/friends/invites")
            view.screen.showInvite = true
            tryVerify(function () { return view.screen.inviteURL !== "" }, 5000)
            var link = byObjectName("inviteLink")
            verify(link !== null)
            compare(link.text, view.screen.inviteURL)
            view.screen.showInvite = false
            tryVerify(function () { return !isShown("inviteSheet") }, 5000)
            view.screen.showInvite = true
            // Nothing is asked again: the screen keeps its invite.
            compare(view.screen.inviteLoading, false)
            tryVerify(function () { return isShown("inviteLink") }, 5000)
            compare(byObjectName("inviteLink").text, view.screen.inviteURL)
            compare(harness.requests("/api/friends/invites"), before + 1)
        }

        function test_typedMarkupStaysPlainText() {
            mouseClick(byName("Search rooms, buildings, food…"))
            type("<b>x</b>")
            settleSearch()
            var empty = byObjectName("emptyState")
            verify(empty !== null)
            verify(empty.message.indexOf("“<b>x</b>”") >= 0)
            var texts = findAll(empty, function (it) { return it.objectName === "message" }, [])
            compare(texts[0].textFormat, Text.PlainText)
        }
    }
}
