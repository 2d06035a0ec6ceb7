// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// The map style under OpenGL on the real screen, model and dev server: a style change puts a
// new back end in, and it draws the rooms, the route and its markers from the scene as it is,
// with no write to the scene by the model.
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
        name: "NavigateMapStyle"
        when: windowShown

        property var view: null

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

        // Pixels of the map area (below the top bar, above the bottom) unlike the ground colour,
        // and those near the accent, in which routes are drawn.
        function measure() {
            var image = grabImage(view)
            var ground = image.pixel(2, 843)
            var drawn = 0
            var accent = 0
            for (var y = 120; y < 800; y += 3) {
                for (var x = 4; x < 386; x += 3) {
                    var c = image.pixel(x, y)
                    if (!Qt.colorEqual(c, ground))
                        ++drawn
                    if (Math.abs(c.r - AppPalette.accent.r) < 0.08 && Math.abs(c.g - AppPalette.accent.g) < 0.08
                            && Math.abs(c.b - AppPalette.accent.b) < 0.08)
                        ++accent
                }
            }
            return { drawn: drawn, accent: accent }
        }

        function settle(canvas) {
            for (var i = 0; i < 10; ++i) {
                harness.advance(0.1)
                canvas.flush()
                wait(0)
            }
            waitForRendering(view)
        }

        function findAll(item, accept, out) {
            if (!item || !item.visible || item.opacity === 0)
                return out
            if (accept(item))
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findAll(item.children[i], accept, out)
            return out
        }
        // An entry of an open menu by its accessible name.
        function menuEntry(menu, name) {
            for (var i = 0; i < menu.count; ++i) {
                var entry = menu.itemAt(i)
                if (entry && entry.text === name)
                    return entry
            }
            verify(false, "no menu entry named " + name)
        }
        function byName(name) {
            var found = findAll(root.Window.contentItem, function (it) {
                return !it.Accessible.ignored && it.Accessible.name === name
            }, [])
            verify(found.length > 0, "no visible control named " + name)
            return found[found.length - 1]
        }

        // Following zooms into the own building: its floors show as chips; a chip shows its
        // floor; on the vector style the floor stack can be shown, and "Standard" ends it.
        function test_floorChipsAndTheFloorStack() {
            view = createTemporaryObject(viewComponent, root)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            var model = view.screen.model
            var layer = find(view, "mapLayer")
            layer.controls.mapStyle = "olvex"
            location.start()
            tryVerify(function () {
                harness.advance(0.5)
                mouseClick(find(view, "locateButton"))
                return model.followState !== 0
            }, 10000)
            tryVerify(function () { harness.advance(0.2); find(view, "mapCanvas").flush(); return model.indoorZoom }, 10000)
            var switcher = find(view, "floorSwitcher")
            tryVerify(function () { return switcher.visible && switcher.levels.length > 0 }, 5000)
            // The highest floor first; the chip of another floor than the shown one.
            var levels = switcher.levels
            var other = levels[0].id === model.levelId ? levels[levels.length - 1] : levels[0]
            mouseClick(byName("Floor " + other.name))
            tryCompare(model, "levelId", other.id, 5000)
            verify(byName("Floor " + other.name).Accessible.selected)

            verify(levels.length >= 2)
            mouseClick(byName("Show " + model.focusedBuilding + " as a floor stack"))
            tryCompare(model, "floorStackOn", true, 5000)
            verify(byName("Hide the floor stack").tinted)
            // One floor selector at a time: the stack's pills, not the chips beside them.
            tryVerify(function () { return !switcher.visible }, 5000)
            mouseClick(byName("More map options"))
            var menu = find(view, "mapOptionsButton").parent.menu
            tryCompare(menu, "opened", true)
            mouseClick(menuEntry(menu, "Standard"))
            compare(model.floorStackOn, false)
            verify(!find(view, "floorStackButton").visible)
            tryVerify(function () { return switcher.visible }, 5000)
        }

        // The parchment look on the system map: the paper tint multiplies the map's colours
        // (the soft accent mixed in at 0.75 in the light scheme); on the vector style no tint.
        function test_parchmentTintMultipliesTheSystemMap() {
            ThemeStore.setMarauder(true)
            view = createTemporaryObject(viewComponent, root)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            var layer = find(view, "mapLayer")
            var canvas = find(view, "mapCanvas")
            var tint = find(view, "parchmentTint")
            layer.controls.mapStyle = "olvex"
            settle(canvas)
            verify(!tint.visible)
            var plain = grabImage(view)
            layer.controls.mapStyle = "apple"
            verify(tint.visible)
            compare(tint.strength, 0.75)
            settle(canvas)
            var tinted = grabImage(view)
            var k = tint.tint
            var near = 0
            var samples = 0
            for (var y = 400; y < 800; y += 16) {
                for (var x = 8; x < 380; x += 16) {
                    var p = plain.pixel(x, y)
                    var q = tinted.pixel(x, y)
                    ++samples
                    if (Math.abs(q.r - (p.r * (1 - 0.75 + 0.75 * k.r))) < 0.05
                            && Math.abs(q.g - (p.g * (1 - 0.75 + 0.75 * k.g))) < 0.05
                            && Math.abs(q.b - (p.b * (1 - 0.75 + 0.75 * k.b))) < 0.05)
                        ++near
                }
            }
            ThemeStore.setMarauder(false)
            verify(near > 0.8 * samples, near + " of " + samples + " pixels multiplied")
        }

        function test_styleChangeRedrawsFromTheScene() {
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            var layer = find(view, "mapLayer")
            var canvas = find(view, "mapCanvas")
            verify(layer && canvas)
            layer.controls.mapStyle = "apple"
            tryCompare(canvas, "backEnd", "system")

            // A route from the map centre to a room: rooms, route line and its markers on show.
            var model = view.screen.model
            harness.navigateTo("HG 3.04")
            // Without a known position the route starts at the map centre.
            tryVerify(function () { harness.advance(0.5); return model.pickingStart || model.hasRoute }, 10000)
            if (!model.hasRoute)
                view.screen.useMapCentreAsStart()
            tryVerify(function () { return model.hasRoute }, 10000)
            settle(canvas)
            var before = measure()
            verify(before.accent > 20, "no route drawn: " + before.accent)
            var revisions = canvas.sceneRevisions()
            var oldItem = canvas.backEndItem

            // The vector style: the system map goes, the vector map comes.
            layer.controls.mapStyle = "olvex"
            verify(canvas.backEndItem !== oldItem)
            verify(canvas.backEndItem !== null)
            compare(canvas.backEnd, "vector")
            // The new back end draws it all from the scene the moment its style has loaded (from
            // the event loop), with no write to the scene by the model.
            var drawnAtLoad = null
            canvas.backEndItem.styleLoadedChanged.connect(function () {
                if (drawnAtLoad === null)
                    drawnAtLoad = canvas.backEndItem.drawnRevisions()
            })
            canvas.flush()
            tryVerify(function () { return canvas.backEndItem.styleLoaded }, 5000)
            compare(JSON.stringify(canvas.sceneRevisions()), JSON.stringify(revisions))
            for (var group of ["units", "route", "markers", "buildings"])
                compare(drawnAtLoad[group], revisions[group], group + " drawn at the style's load")
            waitForRendering(view)
            var vector = measure()
            compare(JSON.stringify(canvas.sceneRevisions()), JSON.stringify(revisions))
            verify(vector.drawn > 0.9 * before.drawn, "drawn " + vector.drawn + " of " + before.drawn)
            verify(vector.accent > 0.5 * before.accent, "route " + vector.accent + " of " + before.accent)
            verify(canvas.backEndItem.markerCount() > 0, "no markers on the vector map")

            // And back: the system map draws it all again at once.
            oldItem = canvas.backEndItem
            layer.controls.mapStyle = "apple"
            verify(canvas.backEndItem !== oldItem)
            compare(canvas.backEnd, "system")
            canvas.flush()
            compare(JSON.stringify(canvas.sceneRevisions()), JSON.stringify(revisions))
            waitForRendering(view)
            var after = measure()
            verify(after.drawn > 0.9 * before.drawn, "drawn " + after.drawn + " of " + before.drawn)
            verify(after.accent > 0.5 * before.accent, "route " + after.accent + " of " + before.accent)
        }
    }
}
