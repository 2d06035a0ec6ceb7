// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// The map options on the real screen: the menu's entries by their names, the map style rows
// with the stored style checked, a pick stored at once with a new map back end, and the two
// sheets the other entries open. Controls are found by their accessible names, in the window
// (the menu lies over the screen).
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
        name: "NavigateMapOptions"
        when: windowShown

        property var view: null

        readonly property var controlRoles: [Accessible.Button, Accessible.ButtonMenu, Accessible.MenuItem]

        function init() {
            view = createTemporaryObject(viewComponent, root)
            verify(view.screen.ready)
            tryVerify(function () { return view.screen.model.levelFeatureCount > 0 }, 10000)
            mapLayer().controls.mapStyle = "olvex"
        }
        function cleanup() {
            if (view)
                mapLayer().controls.mapStyle = "olvex"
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
        function menu() {
            return findAll(view, function (it) { return it.objectName === "mapOptionsButton" }, [])[0].parent.menu
        }
        // The screen's items and, while it is open, the menu's entries.
        function shownItems() {
            var items = findAll(view, function () { return true }, [])
            if (menu().opened)
                for (var i = 0; i < menu().count; ++i)
                    items.push(menu().itemAt(i))
            return items
        }
        function byName(name) {
            var found = shownItems().filter(function (it) {
                return !it.Accessible.ignored && it.Accessible.name === name
            })
            verify(found.length > 0, "no visible control named " + name)
            return found[found.length - 1]
        }
        function shown(name) {
            return shownItems().filter(function (it) { return it.Accessible.name === name }).length > 0
        }
        function mapLayer() {
            return findAll(view, function (it) { return it.objectName === "mapLayer" }, [])[0]
        }
        function canvas() {
            return findAll(view, function (it) { return it.objectName === "mapCanvas" }, [])[0]
        }
        function openMenu() {
            mouseClick(byName("More map options"))
            tryCompare(menu(), "opened", true)
        }

        function test_mapStylePickIsStoredAndSwapsTheMap() {
            var oldMap = canvas().backEndItem
            verify(oldMap !== null)
            openMenu()
            // Every entry has its name and hint; the stored style is checked, by its shown name.
            var items = shownItems().filter(function (it) {
                return !it.Accessible.ignored && controlRoles.indexOf(it.Accessible.role) >= 0
            })
            for (var i = 0; i < items.length; ++i) {
                verify(items[i].Accessible.name !== "", "a control without a name")
                verify(items[i].Accessible.description !== "", "no hint on " + items[i].Accessible.name)
            }
            verify(byName("OLVEX").checked)
            verify(!byName("Standard").checked)
            verify(!shown("Apple"))
            mouseClick(byName("Standard"))
            compare(mapLayer().controls.mapStyle, "apple")
            verify(canvas().backEndItem !== oldMap)
            compare(canvas().backEnd, "system")
            tryCompare(menu(), "visible", false)
            openMenu()
            verify(byName("Standard").checked)
            verify(!byName("OLVEX").checked)
            keyClick(Qt.Key_Escape)
        }

        // The sheet shows the Look Around preview of the map's centre; this platform has no
        // imagery, so once loaded it says so.
        function test_lookAroundHereOpensItsSheet() {
            openMenu()
            mouseClick(byName("Look Around here"))
            verify(view.screen.lookAroundOpen)
            var content = findAll(view, function (it) { return it.objectName === "lookAroundContent" }, [])
            compare(content.length, 1)
            compare(content[0].latitude, view.screen.lookAroundLatitude)
            compare(content[0].longitude, view.screen.lookAroundLongitude)
            verify(view.screen.lookAroundLatitude !== 0)
            tryCompare(content[0], "loaded", true)
            verify(content[0].width > 0)
            compare(findAll(content[0], function (it) { return it.objectName === "lookAroundEmpty" }, []).length, 1)
        }

        function test_improveAccuracyOpensItsSheet() {
            openMenu()
            mouseClick(byName("Improve accuracy"))
            verify(view.screen.showContribute)
        }
    }
}
