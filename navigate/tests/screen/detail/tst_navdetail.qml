// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// Journeys through the place detail sheet on the real screen and model against the dev server
// and the sample campus, with the map drawn (taps on rooms). Time runs on the manual clock
// (`harness.advance`); friends' positions come from `friendFixes`, the campus's canteens from
// `campus`.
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
        RoomPhotoView {
            width: 358
        }
    }

    SignalSpy {
        id: guideSpy
        signalName: "guide"
    }

    TestCase {
        id: test
        name: "NavDetail"
        when: windowShown

        property var view: null

        readonly property var controlRoles: [Accessible.Button, Accessible.EditableText, Accessible.CheckBox,
            Accessible.RadioButton, Accessible.ComboBox, Accessible.Slider, Accessible.PageTab]

        function init() {
            ThemeStore.setMarauder(false)
            friendFixes.clear()
            guideSpy.clear()
            // The server's present (occupancy times) is the manual clock's.
            harness.pinServerTime()
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
        }
        function cleanup() {
            ThemeStore.setMarauder(false)
            friendFixes.clear()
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
        function sheet() {
            var found = findAll(view, function (it) { return it.objectName === "navDetailSheet" }, [])
            return found.length > 0 ? found[0] : null
        }
        function inSheet(objectName) {
            var found = findAll(sheet(), function (it) { return it.objectName === objectName }, [])
            return found.length > 0 ? found[0] : null
        }
        // The accessible names of the visible elements of the sheet that carry one.
        function names() {
            return findAll(sheet(), function (it) {
                return !it.Accessible.ignored && it.Accessible.name !== undefined && it.Accessible.name !== ""
            }, []).map(function (it) { return it.Accessible.name })
        }
        function hasName(name) {
            return names().indexOf(name) >= 0
        }
        function nameMatching(pattern) {
            var all = names()
            for (var i = 0; i < all.length; ++i)
                if (pattern.test(all[i]))
                    return all[i]
            return ""
        }
        function byName(name) {
            var found = findAll(view, function (it) {
                return !it.Accessible.ignored && it.Accessible.name === name
            }, [])
            verify(found.length > 0, "no visible element named " + name)
            return found[0]
        }
        // Each control of the sheet has a name and a hint; each picture a name.
        function checkNamed(state) {
            var controls = findAll(sheet(), function (it) {
                return !it.Accessible.ignored && controlRoles.indexOf(it.Accessible.role) >= 0
            }, [])
            verify(controls.length > 0, state)
            for (var i = 0; i < controls.length; ++i) {
                verify(controls[i].Accessible.name !== "", state + ": a control without a name")
                verify(controls[i].Accessible.description !== "", state + ": no hint on " + controls[i].Accessible.name)
            }
            var pictures = findAll(sheet(), function (it) {
                return !it.Accessible.ignored && it.Accessible.role === Accessible.Graphic
            }, [])
            for (var j = 0; j < pictures.length; ++j)
                verify(pictures[j].Accessible.name !== "", state + ": a picture without a name")
        }
        function canvas() {
            var found = findAll(view, function (it) { return it.objectName === "mapCanvas" }, [])
            return found[0]
        }
        // Finds `query` with the search and picks the first hit: the sheet comes up for it and
        // the map shows the place.
        function searchAndPick(query) {
            var model = view.screen.model
            mouseClick(byName("Search rooms, buildings, food…"))
            for (var i = 0; i < query.length; ++i)
                keyClick(query[i] === " " ? Qt.Key_Space : query[i])
            harness.advance(0.5)
            tryCompare(model, "searching", false, 5000)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return model.selectionId !== "" }, 5000)
            tryVerify(function () { return inSheet("detailTitle") !== null }, 5000)
        }
        // Brings the room `code` on screen (found by the search, the sheet closed again) and
        // taps it on the map; the sheet comes up for it.
        function tapRoom(levelId, code) {
            var model = view.screen.model
            var map = canvas()
            // The default style draws the vector map; its taps need its style loaded.
            tryCompare(map, "backEnd", "vector")
            tryVerify(function () { return map.backEndItem.styleLoaded }, 5000)
            searchAndPick(code)
            var featureId = "QHV." + code.replace(" ", ".")
            closeSheet()
            // A room picked on the vector map shows its building's floor stack, which takes the
            // map's taps for its floors: hidden, as a user would, to tap the room itself.
            if (model.floorStackOn)
                mouseClick(byName("Hide the floor stack"))
            tryCompare(model, "floorStackOn", false, 5000)
            tryCompare(model, "levelId", levelId, 5000)
            tryVerify(function () { map.flush(); return map.tappableRoom(200, featureId).id !== undefined }, 10000,
                      "room " + code + " not on screen")
            var room = map.tappableRoom(200, featureId)
            mouseClick(view, room.x, room.y)
            tryCompare(model, "selectionId", "unit-" + room.id, 5000)
            tryVerify(function () { return sheet() !== null && inSheet("detailTitle") !== null }, 5000)
            return room
        }

        // Scrolls the sheet so that `item` is in view, as a finger would.
        function reveal(item) {
            var flick = inSheet("detailScroll")
            var top = item.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, top - 40))
            waitForRendering(view)
        }
        function closeSheet() {
            mouseClick(byName("Close"))
            compare(view.screen.model.selectionId, "")
            tryVerify(function () { return sheet() === null }, 5000)
        }
        function canteenData(id) {
            var all = campus.canteens()
            for (var i = 0; i < all.length; ++i)
                if (all[i].id === id)
                    return all[i]
            return null
        }
        function showFood() {
            var model = view.screen.model
            view.screen.chipAction("food")
            // Loaded when the panel counts the open canteens.
            tryVerify(function () { return /^[0-9]+ open now$/.test(view.screen.browseListTrailing) }, 10000)
            compare(model.foodError, "")
        }
        function loadFriends() {
            campus.loadFriends()
            tryVerify(function () { return campus.friendCount() >= 2 }, 10000)
        }

        // A study room: floor, band, "Free until" and the occupancy summary; a lecture hall: its
        // photo from the room-information service; both: seats, area and the walk.
        function test_roomsTappedOnTheMap() {
            tapRoom("QHV.HG.1", "HG 1.07")
            compare(inSheet("detailTitle").text, "HG 1.07")
            compare(inSheet("detailSubtitle").text, "Study room · Main Building")
            verify(hasName("Floor 1"), names())
            tryVerify(function () { return hasName("Quiet") }, 5000, "occupancy band")
            verify(nameMatching(/^Free until \d\d:\d\d$/) !== "", names())
            verify(hasName("Estimate (no live data)"), names())
            verify(hasName("20 seats"))
            verify(hasName("61 m²"))
            // The walk there, or "Right here" when the position is at the room already.
            verify(hasName("Right here") || nameMatching(/^\d+ m · \d+ min walk$/) !== "", names())
            verify(hasName("Guide me there"))
            verify(hasName("Look Around"))
            // A study room has no photo in the room-information service.
            verify(!inSheet("roomPhotoView"))
            checkNamed("study room")
            closeSheet()

            tapRoom("QHV.HG.1", "HG 1.10")
            compare(inSheet("detailTitle").text, "HG 1.10")
            verify(hasName("Occupancy unknown"), names())
            verify(hasName("70 seats"))
            verify(hasName("86 m²"))
            checkNamed("lecture hall")
        }

        // A room counted over Wi-Fi says how old its counts are, on the screen's clock and kept
        // current while shown; a room whose record carries no such time has no such line.
        function test_liveDataLineOfACountedRoom() {
            tapRoom("QHV.HG.1", "HG 1.03")
            tryVerify(function () { return inSheet("liveLine") !== null }, 5000, "no live line: " + names())
            compare(inSheet("liveLine").text, "Live data · 3 min ago")
            verify(hasName("Live data · 3 min ago"), names())
            harness.advance(61)
            tryCompare(inSheet("liveLine"), "text", "Live data · 4 min ago")
            closeSheet()

            tapRoom("QHV.HG.1", "HG 1.07")
            tryVerify(function () { return hasName("Estimate (no live data)") }, 5000, "no summary: " + names())
            verify(!inSheet("liveLine"))
        }

        // The room photo view against the stub of the room-information service: a code in the
        // service's form shows the room's photo, named by its alternative text; one the service
        // has no photo for shows nothing.
        function test_roomPhotoFromTheService() {
            var photo = createTemporaryObject(photoComponent, root, { screen: view.screen, code: "hg-2-016" })
            tryVerify(function () { return photo.hasPhoto }, 10000, "photo address")
            compare(photo.Accessible.name, "Rows of seats in Lecture Hall Maxwell")
            compare(photo.height, 170)
            var picture = findAll(photo, function (it) { return it.objectName === "roomPhoto" }, [])[0]
            tryCompare(picture, "phase", "image", 10000)
            // Another room: the last room's photo goes at once, and its record has none.
            var asked = harness.requests("/roominfo")
            photo.code = "HG 1 9"
            verify(!photo.hasPhoto)
            compare(photo.height, 0)
            tryVerify(function () { return harness.requests("/roominfo") > asked }, 10000)
            verify(!photo.hasPhoto)
        }

        // "Guide me there" hands the room on as the destination and the route is planned to it.
        function test_guideMeThereRoutesToTheRoom() {
            tapRoom("QHV.HG.1", "HG 1.10")
            guideSpy.target = sheet()
            reveal(byName("Guide me there"))
            mouseClick(byName("Guide me there"))
            compare(guideSpy.count, 1)
            var destination = guideSpy.signalArguments[0][0]
            compare(destination.title, "HG 1.10")
            compare(destination.subtitle, "HG")
            compare(destination.roomId, "QHV.HG.1.10")
            compare(destination.roomCode, "HG 1.10")
            compare(destination.building, "HG")
            compare(destination.levelId, "QHV.HG.1")
            verify(destination.poiId === undefined)
            verify(Math.abs(destination.lon - 7.438294) < 1e-4 && Math.abs(destination.lat - 46.9508242) < 1e-4,
                   destination.lon + "," + destination.lat)
            var model = view.screen.model
            compare(model.selectionId, "")
            // No fix comes within the model's wait, so it asks where to start: the map centre.
            tryVerify(function () { harness.advance(0.5); return model.pickingStart }, 10000)
            view.screen.useMapCentreAsStart()
            tryVerify(function () { return model.hasRoute }, 10000)
            verify(model.routeLevelIds.indexOf("QHV.HG.1") >= 0, model.routeLevelIds)
        }

        // A building found by the search: its address and number of floors, and Look Around.
        function test_buildingHitShowsAddressAndFloors() {
            searchAndPick("Main Building")
            compare(view.screen.model.selectionId, "place-HG")
            compare(inSheet("detailTitle").text, "Main Building")
            // The header keeps clear of the close button.
            var title = inSheet("detailTitle")
            var close = byName("Close")
            verify(title.mapToItem(sheet(), title.width, 0).x <= close.mapToItem(sheet(), 0, 0).x + 0.5)
            verify(hasName("Campusweg 1, 3012 Bern"), names())
            verify(hasName("5 floors"), names())
            verify(nameMatching(/ min walk$/) !== "", names())
            checkNamed("building")
            mouseClick(byName("Look Around"))
            verify(view.screen.lookAroundOpen)
        }

        // A canteen with its own photo and credit, and the friends in its building on its
        // floor; one without a photo shows a dish of the day.
        function test_canteensWithPhotoCreditAndFriendsHere() {
            verify(campus.useCampusMenu())
            loadFriends()
            var lindenhof = canteenData("cafe-lindenhof")
            friendFixes.shareAt("u-grace", 90, "hg", "QHV.HG.E", lindenhof.lon, lindenhof.lat)
            friendFixes.shareAt("u-linus", 30, "HG", "QHV.HG.1", lindenhof.lon, lindenhof.lat)
            showFood()
            var model = view.screen.model
            model.handleMarkerTap("canteen-cafe-lindenhof")
            tryVerify(function () { return inSheet("detailTitle") !== null }, 5000)
            compare(inSheet("detailTitle").text, "Café Lindenhof")
            compare(inSheet("detailSubtitle").text, "HG · E")
            verify(hasName("Open now"))
            compare(inSheet("canteenPhoto").Accessible.name, "Tables and the serving counter of Café Lindenhof")
            compare(inSheet("photoCredit").Accessible.name, "Photo: QHV Campus Services")
            // The photo is at least as sharp as a 2× screen shows it: never blown up into blur.
            var picture = findAll(inSheet("canteenPhoto"), function (it) { return it.objectName === "picture" }, [])[0]
            tryVerify(function () { return picture.sourceSize.width > 0 }, 5000, "the canteen photo did not load")
            verify(picture.sourceSize.width >= 2 * picture.width && picture.sourceSize.height >= 2 * picture.height,
                   picture.sourceSize + " for " + picture.width + " × " + picture.height)
            verify(hasName("11:00–14:00, 17:30–19:30"), names())
            verify(nameMatching(/ min walk$/) !== "", names())
            // Grace is on the canteen's floor; Linus is upstairs.
            compare(inSheet("friendsHereTitle").text, "Friends here · 1")
            var rows = findAll(sheet(), function (it) { return it.objectName === "friendHereRow" }, [])
            compare(rows.length, 1)
            compare(rows[0].Accessible.name, "Grace Hopper, 1 min ago")
            // The row hands the avatar view Grace's own record.
            compare(inSheet("friendsHere").friends[0].avatar.preset_id, "lena")
            // The row is one element: nothing inside it is read on its own.
            compare(findAll(rows[0], function (it) {
                return it !== rows[0] && !it.Accessible.ignored && it.Accessible.name !== ""
            }, []).length, 0)
            verify(hasName("Today's menu"))
            checkNamed("canteen")
            closeSheet()

            model.handleMarkerTap("canteen-mensa-forum")
            tryVerify(function () { return inSheet("detailTitle") !== null }, 5000)
            compare(inSheet("detailTitle").text, "Mensa Forum")
            verify(hasName("Closed"))
            tryCompare(inSheet("canteenPhoto").Accessible, "name", "Photo of a dish at Mensa Forum")
            verify(!inSheet("photoCredit"))
            verify(!inSheet("friendsHere"))
        }

        // A friend sharing a position: where and how long ago (kept current while shown), and
        // the way there; once the position is gone: "Not sharing right now", no way there.
        function test_friendWithAndWithoutAPosition() {
            loadFriends()
            friendFixes.shareAt("u-grace", 300, "HG", "QHV.HG.2", 7.4380, 46.9509)
            var model = view.screen.model
            model.handleMarkerTap("friend-u-grace")
            tryVerify(function () { return inSheet("friendTitle") !== null }, 5000)
            compare(inSheet("friendTitle").text, "Grace Hopper")
            verify(/^Main Building · Floor /.test(inSheet("friendPlace").text), inSheet("friendPlace").text)
            compare(inSheet("friendUpdated").text, "Updated 5 min ago")
            verify(hasName("Updated 5 min ago"), names())
            verify(hasName("Guide me there"))
            verify(!hasName("Look Around"))
            checkNamed("friend sharing")
            harness.advance(61)
            tryCompare(inSheet("friendUpdated"), "text", "Updated 6 min ago")

            friendFixes.clear()
            tryVerify(function () { return inSheet("notSharing") !== null }, 5000)
            compare(inSheet("notSharing").text, "Not sharing right now")
            verify(hasName("Not sharing right now"), names())
            verify(!inSheet("detailActions"))
            verify(!inSheet("friendPlace"))
        }

        // The sheet's middle height follows its content: a friend's position arriving makes the
        // content taller and the sheet with it.
        function test_contentGrowthMovesTheSheetHeight() {
            loadFriends()
            var model = view.screen.model
            model.handleMarkerTap("friend-u-grace")
            tryVerify(function () { return inSheet("notSharing") !== null }, 5000)
            waitForRendering(view)
            var small = sheet().measuredHeight
            tryCompare(view.screen, "detailSheetH", Math.min(330, Math.max(190, small + 28)))
            friendFixes.shareAt("u-grace", 10, "HG", "QHV.HG.2", 7.4380, 46.9509)
            tryVerify(function () { return sheet().measuredHeight > small + 40 }, 5000)
            waitForRendering(view)
            var grown = sheet().measuredHeight
            tryCompare(view.screen, "detailSheetH", Math.min(330, Math.max(190, grown + 28)))
            verify(view.screen.detailSheetH > Math.max(190, small + 28), small + " → " + grown)
        }

        // In the parchment theme the sheet lies on the themed backdrop instead of the card
        // colour; a friend nobody knows is "Friend".
        function test_parchmentBackdropAndAnUnknownFriend() {
            ThemeStore.setMarauder(true)
            view.screen.model.handleMarkerTap("friend-u-nobody")
            tryVerify(function () { return inSheet("friendTitle") !== null }, 5000)
            compare(inSheet("friendTitle").text, "Friend")
            verify(inSheet("detailParchment") !== null)
            verify(inSheet("detailCardFill") === null)
            ThemeStore.setMarauder(false)
            verify(inSheet("detailParchment") === null)
            verify(inSheet("detailCardFill") !== null)
        }

        // A room tapped on the map, its sheet dragged away: the sheet closes and the selection,
        // which the room's highlight follows, is cleared.
        function test_draggingTheSheetAwayClearsTheSelection() {
            var model = view.screen.model
            tapRoom("QHV.HG.1", "HG 1.07")
            var presented = findAll(view, function (it) { return it.objectName === "detailSheet" }, [])[0]
            verify(presented.open)
            compare(model.selectionId !== "", true)
            tryVerify(function () { return Math.abs(presented.panel.y - (presented.height - presented.detentHeight(1))) < 0.5 }, 5000)
            // Down to the smallest height, then away.
            mouseDrag(presented.panel, presented.width / 2, 6, 0, presented.panel.height * 0.4)
            tryCompare(presented, "detentIndex", 0)
            compare(model.selectionId !== "", true)
            tryVerify(function () { return presented.panel.y > presented.height - 200 }, 5000)
            mouseDrag(presented.panel, presented.width / 2, 6, 0, presented.panel.height * 0.4)
            tryCompare(model, "selectionId", "", 5000)
            tryCompare(presented, "open", false, 5000)
        }

        // Up to its middle height the sheet leaves the map undimmed and usable: a room tapped
        // above it is selected. At the large height the map is dimmed and takes nothing: a drag
        // on the strip above the sheet does not move it.
        function test_mapUsableUpToTheMiddleHeight() {
            var model = view.screen.model
            var map = canvas()
            tapRoom("QHV.HG.1", "HG 1.07")
            var presented = findAll(view, function (it) { return it.objectName === "detailSheet" }, [])[0]
            var backdrop = findChild(presented, "backdrop")
            compare(presented.detentIndex, 1)
            tryVerify(function () { return Math.abs(presented.panel.y - (presented.height - presented.detentHeight(1))) < 0.5 }, 5000)
            compare(backdrop.opacity, 0)
            // Another room of the floor, clear of the map's control column.
            var controls = findAll(view, function (it) { return it.objectName === "mapControls" }, [])[0]
            var right = controls.mapToItem(view, 0, 0).x - 4
            var other = {}
            var candidates = ["QHV.HG.1.10", "QHV.HG.1.09", "QHV.HG.1.08", "QHV.HG.1.06"]
            for (var i = 0; i < candidates.length && other.id === undefined; ++i)
                other = map.tappableRoom(200, candidates[i], right)
            verify(other.id !== undefined && other.y < presented.panel.y - 10, JSON.stringify(other))
            mouseClick(view, other.x, other.y)
            tryCompare(model, "selectionId", "unit-" + other.id, 5000)
            verify(presented.open)

            mouseDrag(presented.panel, presented.width / 2, 6, 0, -200)
            tryCompare(presented, "detentIndex", 2)
            tryCompare(backdrop, "opacity", 0.3)
            map.flush()
            var before = map.viewPoint(7.438294, 46.9508242)
            mouseDrag(view, 40, 4, 250, 0)
            waitForRendering(view)
            map.flush()
            var after = map.viewPoint(7.438294, 46.9508242)
            compare(after.x, before.x)
            compare(after.y, before.y)
        }

        // Every map control still shown ends above the sheet's top, `top` in the view's points.
        function controlsEndAbove(top) {
            var column = findAll(view, function (it) { return it.objectName === "mapControls" }, [])[0]
            for (var i = 0; i < column.children.length; ++i) {
                var control = column.children[i]
                if (!control.visible || control.opacity === 0 || control.height === 0)
                    continue
                if (control.mapToItem(view, 0, control.height).y > top)
                    return false
            }
            return true
        }

        // Dragged up the sheet takes the whole height; dragged down it comes back, then goes.
        // At each height the map controls beside it stay above it or fade out.
        function test_dragTheSheetToLargeAndDown() {
            var model = view.screen.model
            model.handleMarkerTap("friend-u-grace")
            var presented = findAll(view, function (it) { return it.objectName === "detailSheet" }, [])[0]
            compare(presented.detentIndex, 1)
            // It rests at the middle height once the content is measured.
            tryCompare(view.screen, "detailSheetH", Math.min(330, Math.max(190, sheet().measuredHeight + 28)))
            var restY = presented.height - presented.detentHeight(1)
            tryVerify(function () { return Math.abs(presented.panel.y - restY) < 0.5 }, 5000)
            tryVerify(function () { return controlsEndAbove(restY) }, 5000, "controls over the sheet")
            mouseDrag(presented.panel, presented.width / 2, 6, 0, -200)
            tryCompare(presented, "detentIndex", 2)
            tryVerify(function () { return presented.panel.y < restY - 100 }, 5000)
            tryVerify(function () { return controlsEndAbove(presented.panel.restY) }, 5000, "controls over the large sheet")
            var large = presented.panel.height
            mouseDrag(presented.panel, presented.width / 2, 6, 0, large * 0.5)
            tryCompare(presented, "detentIndex", 1)
            tryVerify(function () { return Math.abs(presented.panel.y - restY) < 0.5 }, 5000)
            compare(model.selectionId, "friend-u-grace")
        }
    }
}
