// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// Whole journeys through the browse panel's lists on the real screen, model, dev server and
// sample campus: canteens, study places and friends. Controls are found by their accessible
// names; time runs on the manual clock.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        NavigateView {
            width: root.width
            height: root.height
        }
    }

    Component {
        id: photoComponent
        RoomPhotoView { width: 358 }
    }
    Component {
        id: cardComponent
        NavPlaceCard { width: 358; title: "Room"; subtitle: "Floor 3" }
    }

    TestCase {
        id: test
        name: "NavigateBrowse"
        when: windowShown

        property var view: null

        readonly property string closedCanteens: JSON.stringify({ canteens: [
            { id: "north", name: "North Mensa", building: "HG", lon: 8.5476, lat: 47.3765, open_now: false,
              opening_hours: "11:00–14:00" },
            { id: "south", name: "South Café", building: "NW", lon: 8.5480, lat: 47.3760, open_now: false },
            { id: "west", name: "West Bistro", lon: 8.5470, lat: 47.3763, open_now: false }
        ] })

        function init() {
            harness.failPath("")
            harness.pinServerTime()
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
        }
        function cleanup() {
            harness.failPath("")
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
        function shown(objectName) {
            var found = findAll(view, function (it) { return it.objectName === objectName }, [])
            return found.length > 0 ? found[0] : null
        }
        function cards() {
            return findAll(view, function (it) { return it.objectName === "placeCard" }, [])
        }
        function cardTitled(title) {
            var found = cards().filter(function (c) { return c.title === title })
            compare(found.length, 1, title)
            return found[0]
        }
        // Every card is one named button; its pill and fact read as text. Every control of the
        // panel has a name and a hint.
        function checkCardsNamed() {
            var roles = [Accessible.Button, Accessible.CheckBox, Accessible.RadioButton, Accessible.ComboBox]
            var controls = findAll(shown("browsePanel"), function (it) {
                return !it.Accessible.ignored && roles.indexOf(it.Accessible.role) >= 0
            }, [])
            for (var c = 0; c < controls.length; ++c) {
                verify(controls[c].Accessible.name !== "", "a control without a name: " + controls[c])
                verify(controls[c].Accessible.description !== "", "no hint on " + controls[c].Accessible.name)
            }
            var all = cards()
            for (var i = 0; i < all.length; ++i) {
                compare(all[i].Accessible.role, Accessible.Button)
                verify(all[i].Accessible.name !== "", "a card without a name")
                compare(all[i].Accessible.name, all[i].title)
            }
            verify(named("Guide me there").length >= all.length)
        }
        function openFood() {
            mouseClick(byName("Food"))
            tryCompare(view.screen.model, "foodLoading", false, 10000)
        }
        function openStudy() {
            mouseClick(byName("Study places"))
            tryCompare(view.screen.model, "studyLoading", false, 10000)
            tryVerify(function () { return cards().length > 0 || shown("studyFilteredEmpty") !== null }, 10000)
        }
        // Waits until the panel around `item` has stopped moving (its bump, the list's rise and
        // the scroll back to the top), so a press is not taken as a stop of the scroll.
        function settle(item) {
            for (var p = item.parent; p; p = p.parent) {
                if (p.flicking !== undefined) {
                    var flick = p
                    tryVerify(function () { return !flick.moving && !flick.flicking }, 3000)
                }
            }
            // Still between two polls of the condition.
            var last = -1
            tryVerify(function () {
                var y = item.mapToItem(view, 0, 0).y
                var still = y === last
                last = y
                return still
            }, 3000)
        }
        // Opens the chip's menu and taps the row with that text.
        function pickFromMenu(chipName, menuName, row) {
            var chip = byName(chipName)
            settle(chip)
            mouseClick(chip)
            var menu = findChild(chip, menuName)
            verify(menu !== null, menuName)
            tryCompare(menu, "opened", true, 3000)
            var item = null
            for (var i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).text === row)
                    item = menu.itemAt(i)
            }
            verify(item !== null, row)
            compare(item.checkable, true)
            mouseClick(item)
            tryCompare(menu, "visible", false, 3000)
        }
        function metres(text) {
            var m = /([0-9.]+) (m|km)$/.exec(text)
            verify(m !== null, "no distance in " + text)
            return m[2] === "km" ? parseFloat(m[1]) * 1000 : parseFloat(m[1])
        }

        function test_foodCardsCountTheOpenOnes() {
            openFood()
            tryVerify(function () { return cards().length > 0 }, 5000)
            var panel = shown("browsePanel")
            var open = 0
            var all = cards()
            for (var i = 0; i < all.length; ++i) {
                verify(["Open", "Closed", ""].indexOf(all[i].pillText) >= 0, all[i].pillText)
                if (all[i].pillText === "Open")
                    ++open
                compare(all[i].symbol, "fork.knife")
            }
            compare(panel.trailing, open + " open now")
            compare(shown("closedBanner"), null)
            checkCardsNamed()
        }

        function test_allClosedShowsTheBanner() {
            harness.answerPath("/api/food/canteens", 200, closedCanteens)
            openFood()
            tryVerify(function () { return cards().length === 3 }, 5000)
            verify(shown("closedBanner") !== null)
            byName("Nothing open right now — showing today's canteens")
            compare(shown("browsePanel").trailing, "0 open now")
            var all = cards()
            for (var i = 0; i < all.length; ++i) {
                compare(all[i].pillText, "Closed")
                compare(all[i].pillKind, StatusPill.Red)
            }
            compare(cardTitled("North Mensa").subtitle, "HG · 11:00–14:00")
            compare(cardTitled("West Bistro").subtitle, "")
            verify(/^[0-9.]+ (m|km)$/.test(cardTitled("West Bistro").meta), cardTitled("West Bistro").meta)
        }

        function test_errorThenRetry() {
            harness.failPath("/api/food/canteens")
            openFood()
            var pill = shown("foodErrorPill")
            verify(pill !== null)
            verify(pill.message !== "")
            compare(cards().length, 0)
            compare(shown("browsePanel").trailing, "")
            harness.failPath("")
            settle(byName("Retry"))
            mouseClick(byName("Retry"))
            tryVerify(function () { return cards().length > 0 }, 10000)
            compare(shown("foodErrorPill"), null)
        }

        function test_noCanteensShowMapLeavesTheMode() {
            harness.answerPath("/api/food/canteens", 200, JSON.stringify({ canteens: [] }))
            openFood()
            var empty = shown("foodEmpty")
            verify(empty !== null)
            compare(empty.message, "No canteens open today.")
            compare(empty.sleeping, true)
            compare(shown("browsePanel").trailing, "")
            settle(byName("Show map"))
            mouseClick(byName("Show map"))
            compare(view.screen.model.mode, "")
            tryCompare(view.screen, "browseListMode", "")
            // The panel slides out on the mode spring, then it is gone.
            tryCompare(view.screen, "panelMode", "", 5000)
            compare(shown("browsePanel"), null)
        }

        function test_studyClosestThenFreeForTwoHours() {
            openStudy()
            var before = cards().length
            verify(before > 1)
            var sortChip = shown("sortChip")
            var freeChip = shown("freeForChip")
            compare(sortChip.Accessible.name, "Sort by: Best match")
            compare(freeChip.text, "Free for: any")
            compare(freeChip.Accessible.name, "Free for at least: any time")
            compare(freeChip.background.color, AppPalette.surfaceMuted)
            // Without a minimum the meta line is the distance alone.
            verify(/^[0-9.]+ (m|km)$/.test(cards()[0].meta), cards()[0].meta)
            checkCardsNamed()

            pickFromMenu("Sort by: Best match", "sortMenu", "Closest")
            tryVerify(function () { return sortChip.Accessible.name === "Sort by: Closest" }, 3000)
            compare(sortChip.text, "Closest")
            compare(sortChip.background.color, AppPalette.accentSoft)
            compare(sortChip.foreground, AppPalette.accentStrong)
            var all = cards()
            for (var i = 1; i < all.length; ++i)
                verify(metres(all[i - 1].meta) <= metres(all[i].meta), all[i - 1].meta + " then " + all[i].meta)

            pickFromMenu("Free for at least: any time", "freeForMenu", "At least 2 hours")
            tryCompare(freeChip, "text", "Free for 2 h+")
            compare(freeChip.Accessible.name, "Free for at least: 2 hours")
            compare(freeChip.background.color, AppPalette.accentSoft)
            compare(freeChip.foreground, AppPalette.accentStrong)
            all = cards()
            verify(all.length > 0 && all.length < before, all.length + " of " + before)
            for (i = 0; i < all.length; ++i)
                verify(/^(Free|Open) (until [0-9]{2}:[0-9]{2}|for the rest of the day)( · [0-9.]+ (m|km))?$/.test(all[i].meta),
                       all[i].meta)
            // The sort stays.
            compare(sortChip.text, "Closest")
        }

        function test_filteredEmptyThenShowAll() {
            // No occupancy at all: no place has a free window.
            harness.answerPath("/api/occupancy", 200, "[]")
            openStudy()
            var before = cards().length
            verify(before > 0)
            pickFromMenu("Free for at least: any time", "freeForMenu", "At least 1 hour")
            tryVerify(function () { return shown("studyFilteredEmpty") !== null }, 3000)
            compare(shown("studyFilteredEmpty").message, "No study place is free for 1 h or more right now.")
            compare(cards().length, 0)
            verify(shown("studyFilterBar") !== null) // the order can still be changed
            settle(byName("Show all"))
            mouseClick(byName("Show all"))
            tryVerify(function () { return cards().length === before }, 3000)
            compare(shown("freeForChip").text, "Free for: any")
            compare(shown("studyFilteredEmpty"), null)
        }

        function test_friendsMessagesAndInvite() {
            harness.answerPath("/api/friends", 200, "[]")
            harness.refreshFriends()
            mouseClick(byName("Friends"))
            var empty = shown("friendsEmpty")
            verify(empty !== null)
            tryCompare(empty, "message", "You haven't added any friends yet. Invite someone and you'll see each other on the map.", 10000)
            compare(empty.systemImage, "person.2.slash")
            settle(byName("Invite a friend"))
            mouseClick(byName("Invite a friend"))
            compare(view.screen.showInvite, true)
            tryVerify(function () { return shown("inviteSheet") !== null && shown("inviteSheet").open }, 3000)
            view.screen.showInvite = false

            harness.failPath("")
            harness.refreshFriends()
            tryCompare(shown("friendsEmpty"), "message",
                       "None of your friends are sharing their location right now. You'll see them here as soon as they do.", 10000)
            settle(byName("Invite a friend"))
            mouseClick(byName("Invite a friend"))
            compare(view.screen.showInvite, true)
        }

        function test_cardTapSelectsAndCentresGuideOnlyRoutes() {
            harness.answerPath("/api/food/canteens", 200, closedCanteens)
            openFood()
            tryVerify(function () { return cards().length === 3 }, 5000)
            var model = view.screen.model
            view.screen.listDetent = PanelDetent.Full
            var card = cardTitled("North Mensa")
            settle(card)
            // The guide button plans a route and selects nothing.
            var guide = findAll(card, function (it) { return it.objectName === "cardGuide" }, [])[0]
            compare(guide.button.Accessible.name, "Guide me there")
            mouseClick(guide.button)
            tryVerify(function () { return model.routeLoading || model.hasRoute || model.locatingForRoute
                                           || model.routeError !== "" }, 5000)
            compare(model.selectionId, "")
            model.clearRoute()
            tryCompare(view.screen, "browseListMode", "food", 5000)
            // A tap on the card selects the canteen and centres the camera on it.
            view.screen.listDetent = PanelDetent.Full
            card = cardTitled("North Mensa")
            settle(card)
            mouseClick(card, 20, 20)
            compare(model.selectionId, "canteen-north")
        }

        // The room photo view: the stub's photo with its alternative text and the credit; a
        // new code drops the old room's photo at once, and a room without one takes no space.
        function test_roomPhotoView() {
            var photo = createTemporaryObject(photoComponent, root, { code: "hg-2-04" })
            tryCompare(photo, "hasPhoto", true, 10000)
            compare(photo.height, 170)
            compare(photo.Accessible.role, Accessible.Graphic)
            compare(photo.Accessible.name, "Rows of seats in Lecture Hall Kepler")
            verify(findChild(photo, "roomPhotoCredit").visible)
            photo.code = "HG 1 10"
            compare(photo.hasPhoto, false)
            compare(photo.height, 0)
            compare(photo.visible, false)
            photo.code = "hg 2 016"
            tryCompare(photo, "hasPhoto", true, 10000)
            compare(photo.Accessible.name, "Rows of seats in Lecture Hall Maxwell")
        }

        // A card shows its room's photo, drops it when it names no room, and never asks for
        // one when it has its own picture.
        function test_cardRoomPhoto() {
            var card = createTemporaryObject(cardComponent, root, { roomPhotoCode: "HG 2 4" })
            tryVerify(function () { return card.shownURL.toString().indexOf("/roominfo") >= 0 }, 10000)
            // The picture itself is asked of the same stub: let it arrive before counting.
            var picture = findChild(card, "cardPicture").children[0]
            tryCompare(picture, "phase", "image", 10000)
            card.roomPhotoCode = ""
            compare(card.shownURL.toString(), "")
            var asked = harness.requests("/roominfo")
            var own = createTemporaryObject(cardComponent, root,
                                            { imageURL: "http://127.0.0.1:9/own.png", roomPhotoCode: "HG 1 10" })
            compare(own.shownURL.toString(), "http://127.0.0.1:9/own.png")
            compare(harness.requests("/roominfo"), asked)
        }
    }
}
