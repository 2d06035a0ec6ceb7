// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Navigate

// The floor switcher on its own: height by the number of floors, chip looks and names, taps
// that ask for a floor without changing the selection, and the selected chip scrolled to the
// middle of a long column. The glass card takes its content's size.
Item {
    id: root
    width: 200
    height: 400

    Component {
        id: switcherComponent
        NavFloorSwitcher {}
    }
    Component {
        id: cardComponent
        GlassCard {
            radius: 16
            Rectangle { width: 120; height: 50; color: "transparent" }
        }
    }

    SignalSpy {
        id: selectSpy
        signalName: "select"
    }

    function levels(n, building) {
        var out = []
        for (var i = n - 1; i >= 0; --i)
            out.push({ id: (building || "B") + "." + i, name: String(i) })
        return out
    }

    TestCase {
        name: "NavFloorSwitcher"
        when: windowShown

        function chip(switcher, id) {
            return findChild(switcher, "floorChip_" + id)
        }

        function test_height_data() {
            return [{ tag: "none", n: 0, height: 6 }, { tag: "one", n: 1, height: 44 },
                    { tag: "six", n: 6, height: 234 }, { tag: "seven scroll", n: 7, height: 236 }]
        }
        function test_height(data) {
            var switcher = createTemporaryObject(switcherComponent, root, { levels: root.levels(data.n) })
            compare(switcher.height, data.height)
            compare(switcher.width, 46)
        }

        function test_chipsLookAndTap() {
            var switcher = createTemporaryObject(switcherComponent, root,
                { levels: root.levels(3), selected: "B.1", highlighted: ["B.1", "B.2"] })
            selectSpy.target = switcher
            selectSpy.clear()
            compare(chip(switcher, "B.1").chipState, "selected")
            compare(chip(switcher, "B.2").chipState, "highlighted")
            compare(chip(switcher, "B.0").chipState, "plain")
            compare(chip(switcher, "B.1").Accessible.name, "Floor 1")
            verify(chip(switcher, "B.1").Accessible.selected)
            verify(!chip(switcher, "B.2").Accessible.selected)
            verify(chip(switcher, "B.0").Accessible.description !== "")
            mouseClick(chip(switcher, "B.0"))
            compare(selectSpy.count, 1)
            compare(selectSpy.signalArguments[0][0], "B.0")
            compare(switcher.selected, "B.1")
            // A selection that is not listed selects no chip.
            switcher.selected = "X.9"
            compare(chip(switcher, "B.1").chipState, "highlighted")
        }

        function test_selectedChipComesToTheMiddle() {
            var switcher = createTemporaryObject(switcherComponent, root, { levels: root.levels(12), selected: "B.1" })
            var scroller = findChild(switcher, "floorScroller")
            // Shown first: at once. The chip of "B.1" is the 11th from the top.
            var middle = 3 + 10 * 38 + 18
            compare(scroller.contentY, Math.min(middle - 118, scroller.contentHeight - 236))
            switcher.selected = "B.11"
            tryCompare(scroller, "contentY", 0)
            switcher.selected = ""
            compare(scroller.contentY, 0)
        }

        // Another building with fewer floors: its column starts at the top, whether the old
        // selection is gone or the new one is picked, never scrolled past its end.
        function test_fewerFloorsOfAnotherBuilding() {
            var switcher = createTemporaryObject(switcherComponent, root, { levels: root.levels(12), selected: "B.1" })
            var scroller = findChild(switcher, "floorScroller")
            verify(scroller.contentY > 0)
            switcher.levels = root.levels(4, "C")
            compare(scroller.contentY, 0)
            switcher.selected = "C.0"
            waitForRendering(switcher)
            compare(scroller.contentY, 0)
            compare(switcher.height, 4 * 38 + 6)
        }

        function test_glassCardTakesItsContentSize() {
            var card = createTemporaryObject(cardComponent, root)
            compare(card.width, 120)
            compare(card.height, 50)
            compare(findChild(card, "glassFill").radius, 16)
        }
    }
}
