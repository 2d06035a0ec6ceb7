// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    property int touchesBehind: 0

    MouseArea {
        anchors.fill: parent
        onClicked: root.touchesBehind += 1
    }

    MagneticSheet {
        id: magnetic
        anchors.fill: parent
        halfHeight: 420
        header: Component {
            Text {
                text: "Route"
                height: 40
            }
        }
    }

    TestCase {
        name: "MagneticSheet"
        when: windowShown

        function settle() {
            tryCompare(magnetic.controller, "animating", false, 3000);
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_landingShowsTheLabel() {
            // Opening: no label, no haptic.
            compare(magnetic.detent, PanelDetent.Half);
            compare(magnetic.landingLabel.showing, false);
            harness.clear();
            magnetic.controller.adjust(true);
            compare(magnetic.detent, PanelDetent.Full);
            tryCompare(magnetic.landingLabel, "shownName", "Full");
            compare(magnetic.landingLabel.showing, true);
            compare(harness.announcements(), ["Full"]);
            compare(harness.count("impact light"), 1);
            // Back to half: the label is replaced.
            magnetic.controller.adjust(false);
            tryCompare(magnetic.landingLabel, "shownName", "Half");
            // Adjusting at the same detent is no selection change: nothing lands.
            magnetic.detent = PanelDetent.Full;
            magnetic.controller.adjust(true);
            compare(harness.announcements(), ["Full", "Half"]);
            // 900 ms after the latest landing the label goes.
            tryCompare(magnetic.landingLabel, "showing", false, 3000);
            settle();
        }

        function test_backgroundInteraction() {
            magnetic.detent = PanelDetent.Half;
            settle();
            root.touchesBehind = 0;
            mouseClick(root, 195, 100);
            compare(root.touchesBehind, 1);
            magnetic.detent = PanelDetent.Full;
            settle();
            mouseClick(root, 195, 20);
            compare(root.touchesBehind, 1);
            magnetic.detent = PanelDetent.Half;
            magnetic.backgroundInteraction = false;
            mouseClick(root, 195, 100);
            compare(root.touchesBehind, 1);
            magnetic.backgroundInteraction = true;
        }
    }
}
