// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    DraggableSheet {
        id: sheet
        anchors.fill: parent
        collapsedHeight: 100
        halfHeight: 400
        fullHeight: 700
        resizeLabel: "Resize list"
        header: Component {
            Text {
                text: "Places"
                height: 40
                font: AppFonts.buttonLabel
            }
        }

        Repeater {
            model: 30
            Rectangle {
                required property int index
                width: 300
                height: 40
                color: index % 2 ? AppPalette.surfaceMuted : AppPalette.surface
            }
        }
    }

    TestCase {
        id: test
        name: "DraggableSheet"
        when: windowShown

        readonly property real collapsed: 13 + 40 // grabber row + header
        readonly property real headerTop: root.height - sheet.panel.height

        function settle() {
            tryCompare(sheet.controller, "animating", false, 3000);
        }

        function init() {
            sheet.detent = PanelDetent.Collapsed;
            settle();
            harness.clear();
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        // Drags the header by `dy` in `steps` moves `delay` ms apart, holds, and lets go.
        function dragHeader(dy, steps, delay, hold) {
            const x = root.width / 2;
            const y0 = headerTop + 6;
            mousePress(root, x, y0);
            for (let i = 1; i <= steps; ++i)
                mouseMove(root, x, y0 + dy * i / steps, delay);
            if (hold > 0)
                wait(hold);
            mouseRelease(root, x, y0 + dy);
        }

        function test_headerMeasured() {
            compare(sheet.controller.headerHeight, collapsed);
            compare(sheet.panel.height, collapsed);
            compare(sheet.flickable.opacity, 0);
            verify(!sheet.flickable.enabled);
        }

        function test_tapCycles() {
            const expected = [PanelDetent.Half, PanelDetent.Full, PanelDetent.Half, PanelDetent.Collapsed];
            for (let i = 0; i < expected.length; ++i) {
                mouseClick(root, root.width / 2, headerTop + 6);
                compare(sheet.detent, expected[i]);
                settle();
            }
            compare(sheet.panel.height, collapsed);
            compare(harness.announcements(), ["Half", "Full", "Half", "Collapsed"]);
            compare(harness.count("impact light"), 4);
        }

        function test_slowDragLandsOnNearest() {
            dragHeader(-300, 10, 20, 250);
            compare(sheet.detent, PanelDetent.Half);
            settle();
            compare(sheet.panel.height, 400);
            compare(sheet.flickable.opacity, 1);
            compare(harness.announcements(), ["Half"]);
            compare(harness.count("impact light"), 1);
            compare(sheet.controller.landing.shownName, "Half");
        }

        function test_flingUpThenDown() {
            dragHeader(-120, 6, 10, 0);
            compare(sheet.detent, PanelDetent.Full);
            settle();
            compare(sheet.panel.height, 700);
            dragHeader(120, 6, 10, 0);
            compare(sheet.detent, PanelDetent.Collapsed);
            compare(sheet.controller.goingUp, false);
            settle();
            compare(harness.announcements(), ["Full", "Collapsed"]);
            compare(harness.count("impact light"), 2);
        }

        function test_releaseOnSameDetentLandsAgain() {
            sheet.detent = PanelDetent.Half; // the caller's move: no landing
            settle();
            compare(harness.log(), []);
            dragHeader(-40, 4, 20, 250);
            compare(sheet.detent, PanelDetent.Half);
            settle();
            compare(sheet.panel.height, 400);
            compare(harness.announcements(), ["Half"]);
        }

        function test_bump() {
            sheet.detent = PanelDetent.Half;
            settle();
            // On the manual clock: a loaded machine may draw no frame inside the 80 ms dip.
            sheet.controller.manualClock = true;
            sheet.bumpTrigger += 1;
            compare(sheet.controller.bump, -16);
            sheet.controller.advance(0.06);
            verify(sheet.panel.height < 395, "the sheet dips");
            compare(sheet.controller.bump, -16, "the dip is held 80 ms");
            sheet.controller.advance(0.03);
            compare(sheet.controller.bump, 0, "then returns");
            for (let i = 0; i < 120 && sheet.controller.animating; ++i)
                sheet.controller.advance(1 / 60);
            sheet.controller.manualClock = false;
            compare(sheet.controller.animating, false);
            compare(sheet.panel.height, 400);
            compare(harness.log(), []); // a bump is no landing
        }

        function test_accessibilityActions() {
            sheet.controller.adjust(true);
            compare(sheet.detent, PanelDetent.Half);
            sheet.controller.adjust(true);
            sheet.controller.adjust(true); // stays at full, still lands
            compare(sheet.detent, PanelDetent.Full);
            compare(harness.announcements(), ["Half", "Full", "Full"]);
        }

        function test_scrollKeyScrollsToTop() {
            sheet.detent = PanelDetent.Full;
            settle();
            sheet.flickable.contentY = 300;
            sheet.scrollKey = "other";
            compare(sheet.flickable.contentY, 0);
        }
    }
}
