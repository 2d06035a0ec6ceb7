// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// The navigate screen's map under OpenGL: the real screen and model against the dev server and
// the sample campus, drawn by either map back end. Time runs on the manual clock (`harness.advance`).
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

    TestCase {
        id: test
        name: "NavigateMap"
        when: windowShown

        property var view: null

        readonly property var locateLabels: ["Show my position", "Following you — tap to turn with you",
            "Map turns with you — tap for north up"]

        function init() {
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
        }

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_mapJourney_data() {
            return [{ tag: "vector map", style: "olvex", backEnd: "vector" },
                { tag: "system map", style: "apple", backEnd: "system" }]
        }

        // One journey on each back end: the campus is drawn, the locate button's name follows the
        // follow state, and a tapped room of the followed floor is selected.
        function test_mapJourney(data) {
            var canvas = find(view, "mapCanvas")
            verify(canvas)
            find(view, "mapLayer").controls.mapStyle = data.style
            tryCompare(canvas, "backEnd", data.backEnd)
            canvas.flush()
            if (data.backEnd === "vector")
                tryVerify(function () { return canvas.backEndItem.styleLoaded }, 5000)
            waitForRendering(view)

            // Below the search column the campus's buildings stand out from the ground.
            var image = grabImage(view)
            var first = image.pixel(20, 300)
            var differing = 0
            for (var y = 300; y < 800; y += 5)
                for (var x = 10; x < 380; x += 5)
                    if (!Qt.colorEqual(image.pixel(x, y), first))
                        ++differing
            verify(differing > 60, "map area nearly blank: " + differing + " differing samples")

            var locate = find(view, "locateButton")
            verify(locate)
            var model = view.screen.model
            compare(model.followState, 0)
            compare(locate.Accessible.name, locateLabels[0])
            compare(locate.Accessible.description, "Follows you and your floor; tap again to turn the map with you")
            // The replayed walk's first fix comes after a few virtual seconds; until then a tap
            // only tells that the position is not known yet.
            location.start()
            tryVerify(function () {
                harness.advance(0.5)
                mouseClick(locate)
                return model.followState !== 0
            }, 10000)
            compare(locate.Accessible.name, locateLabels[model.followState])

            // Following zooms in to the own floor: its rooms can be tapped.
            tryVerify(function () { canvas.flush(); return canvas.tappableRoom(200).id !== undefined }, 10000)
            var room = canvas.tappableRoom(200)
            compare(model.selectionId, "")
            mouseClick(view, room.x, room.y)
            tryVerify(function () { return model.selectionId !== "" }, 5000)
        }
    }
}
