// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    // The owner's state, as a screen model would hold it.
    property bool wanted: false

    // The screen behind the sheet, counting the taps that reach it: its mouse area's and its
    // tap handler's, which sees a press that only passive grabs above it have taken.
    MouseArea {
        id: behind
        anchors.fill: parent
        property int taps: 0
        property int handlerTaps: 0
        onClicked: taps += 1
        TapHandler { onTapped: behind.handlerTaps += 1 }
    }

    PresentedSheet {
        id: sheet
        open: root.wanted
        transitionMs: 0
        detents: [0.5, 1.0]
        onDismissRequested: root.wanted = false

        Rectangle {
            objectName: "content"
            anchors.fill: parent
            color: AppPalette.surface
        }
    }

    SignalSpy {
        id: requests
        target: sheet
        signalName: "dismissRequested"
    }
    SignalSpy {
        id: dismissals
        target: sheet
        signalName: "dismissed"
    }

    TestCase {
        name: "PresentedSheet"
        when: windowShown

        // Drags the panel down by `dy` from near its top, in small moves.
        function dragPanel(dy) {
            // In the root's frame: the panel itself moves with the finger.
            const x = root.width / 2;
            const y = sheet.panel.y + 40;
            mousePress(root, x, y);
            for (let i = 1; i <= 10; ++i)
                mouseMove(root, x, y + dy * i / 10);
            mouseRelease(root, x, y + dy);
        }

        function init() {
            sheet.openingDetent = 1;
            sheet.interactiveDismissal = true;
            sheet.backgroundInteraction = false;
            behind.taps = 0;
            behind.handlerTaps = 0;
            root.wanted = true;
            requests.clear();
            dismissals.clear();
        }

        function cleanup() {
            root.wanted = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_presentsAtTheLargestDetent() {
            verify(sheet.visible);
            compare(sheet.detentIndex, 1);
            compare(sheet.panel.height, root.height - sheet.topInset);
            tryCompare(sheet.panel, "y", root.height - sheet.panel.height);
            verify(findChild(sheet, "dragIndicator").visible);
        }

        // Every opening starts at the opening detent, wherever the last one was left.
        function test_opensAtItsOpeningDetent_data() {
            return [
                { tag: "smaller, left at the larger", opening: 0, leftAt: 1 },
                { tag: "larger, left at the smaller", opening: 1, leftAt: 0 }
            ];
        }
        function test_opensAtItsOpeningDetent(data) {
            sheet.openingDetent = data.opening;
            sheet.detentIndex = data.leftAt;
            root.wanted = false;
            root.wanted = true;
            compare(sheet.detentIndex, data.opening);
            compare(sheet.panel.height, sheet.detentHeight(data.opening));
            tryCompare(sheet.panel, "y", root.height - sheet.panel.height);
        }

        function test_detentHeights_data() {
            return [
                { tag: "half", index: 0, fraction: 0.5 },
                { tag: "full", index: 1, fraction: 1.0 },
                { tag: "below the first", index: -1, fraction: 0.5 },
                { tag: "past the last", index: 5, fraction: 1.0 }
            ];
        }
        function test_detentHeights(data) {
            compare(sheet.detentHeight(data.index), data.fraction * (root.height - sheet.topInset));
        }

        function test_userDismissal_data() {
            return [
                { tag: "escape", how: "escape" },
                { tag: "backdrop", how: "backdrop" }
            ];
        }
        function test_userDismissal(data) {
            if (data.how === "escape")
                keyClick(Qt.Key_Escape);
            else
                mouseClick(findChild(sheet, "backdrop"), root.width / 2, 5);
            compare(requests.count, 1);
            verify(!sheet.open);
            compare(dismissals.count, 1);
            compare(dismissals.signalArguments[0][0], true, "dismissed by the user");
        }

        // With background interaction the screen behind takes taps beside the panel and is not
        // dimmed below the largest detent; at the largest the backdrop dims it and a tap there
        // closes the sheet. Without it every detent blocks.
        function test_backgroundInteraction_data() {
            return [
                { tag: "smaller detent", interaction: true, index: 0, reaches: true },
                { tag: "largest detent", interaction: true, index: 1, reaches: false },
                { tag: "off", interaction: false, index: 0, reaches: false }
            ];
        }
        function test_backgroundInteraction(data) {
            sheet.backgroundInteraction = data.interaction;
            sheet.detentIndex = data.index;
            const backdrop = findChild(sheet, "backdrop");
            compare(sheet.blocksBehind, !data.reaches);
            tryCompare(backdrop, "opacity", data.reaches ? 0 : 0.3);
            mouseClick(root, root.width / 2, 5);
            compare(behind.taps, data.reaches ? 1 : 0);
            compare(requests.count, data.reaches ? 0 : 1);
            compare(sheet.open, data.reaches);
        }

        function test_closedByTheOwnerIsNoUserDismissal() {
            root.wanted = false;
            compare(requests.count, 0);
            compare(dismissals.count, 1);
            compare(dismissals.signalArguments[0][0], false);
        }

        // A tap on the panel keeps the sheet and reaches nothing behind it, at every detent.
        function test_tapOnThePanelKeepsItOpen_data() {
            return [
                { tag: "largest", index: 1, interaction: false },
                { tag: "smaller", index: 0, interaction: false },
                { tag: "smaller, background usable", index: 0, interaction: true }
            ];
        }
        function test_tapOnThePanelKeepsItOpen(data) {
            sheet.backgroundInteraction = data.interaction;
            sheet.detentIndex = data.index;
            tryCompare(sheet.panel, "y", root.height - sheet.panel.height);
            mouseClick(findChild(sheet, "content"));
            compare(requests.count, 0);
            verify(sheet.open);
            compare(behind.taps, 0);
            compare(behind.handlerTaps, 0);
        }

        function test_noInteractiveDismissal_data() {
            return [
                { tag: "escape", how: "escape" },
                { tag: "backdrop", how: "backdrop" },
                { tag: "drag down", how: "drag" }
            ];
        }
        function test_noInteractiveDismissal(data) {
            sheet.interactiveDismissal = false;
            sheet.detentIndex = 0;
            if (data.how === "escape")
                keyClick(Qt.Key_Escape);
            else if (data.how === "backdrop")
                mouseClick(findChild(sheet, "backdrop"), root.width / 2, 5);
            else
                dragPanel(sheet.panel.height * 0.6);
            compare(requests.count, 0);
            verify(sheet.open);
            compare(dismissals.count, 0);
        }

        function test_dragDownFromTheSmallestDetentDismisses() {
            sheet.detentIndex = 0;
            dragPanel(sheet.panel.height * 0.6);
            compare(requests.count, 1);
            verify(!sheet.open);
            compare(dismissals.signalArguments[0][0], true);
        }

        function test_dragDownFromTheLargestDetentGoesToTheNext() {
            dragPanel(sheet.panel.height * 0.4);
            compare(requests.count, 0);
            compare(sheet.detentIndex, 0);
            verify(sheet.open);
        }
    }
}
