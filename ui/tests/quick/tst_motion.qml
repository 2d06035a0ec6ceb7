// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    property real goal: 0

    MotionValue {
        id: follower
        target: root.goal
        curve: AppMotion.spring
        manualClock: true
    }

    RollingNumber {
        id: counter
        value: 9
        Component.onCompleted: counter.animator.manualClock = true
    }

    DraggablePanel {
        id: panel
        width: 390
        height: 800
        title: "Places nearby"
        trailing: "12 places"
        Text { text: "row" }
    }

    DraggableSheet {
        id: fullOnly
        anchors.fill: parent
        visible: false
        collapsedHeight: 80
        halfHeight: 400
        fullHeight: 700
        scrollsOnlyWhenFull: true
        Repeater {
            model: 40
            Rectangle { width: 300; height: 40 }
        }
    }

    Spinner {
        id: spinner
    }

    TestCase {
        name: "Motion"
        when: windowShown

        function cleanup() {
            SystemPrefs.reduceMotion = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_spinnerTurnsOnlyWhenShownAndMotionIsNotReduced_data() {
            return [
                { tag: "shown", shown: true, reduced: false, turning: true },
                { tag: "Reduce Motion: stands still", shown: true, reduced: true, turning: false },
                { tag: "hidden", shown: false, reduced: false, turning: false },
            ];
        }

        function test_spinnerTurnsOnlyWhenShownAndMotionIsNotReduced(data) {
            SystemPrefs.reduceMotion = data.reduced;
            spinner.visible = data.shown;
            compare(spinner.turning, data.turning);
            spinner.visible = true;
        }

        function test_motionValueSpring() {
            const start = follower.value;
            root.goal = start - 100;
            verify(follower.running);
            follower.advance(0.1);
            verify(follower.value < start && follower.value > start - 100);
            for (let i = 0; i < 300 && follower.running; ++i)
                follower.advance(1 / 60);
            compare(follower.value, start - 100);
        }

        function test_motionValueReduced() {
            SystemPrefs.reduceMotion = true;
            const start = follower.value;
            root.goal = start + 100;
            follower.advance(0.1);
            fuzzyCompare(follower.value, start + 50, 1e-6); // the 0.2 s ease-in-out, half-way
            follower.advance(0.1);
            compare(follower.value, start + 100);
        }

        function test_rollingNumberRolls() {
            counter.value = 10;
            compare(counter.progress, 1);
            counter.animator.advance(0.05);
            verify(counter.progress > 0 && counter.progress < 1);
            verify(counter.incoming.y !== 0, "the new digits slide in");
            for (let i = 0; i < 300 && counter.animator.running; ++i)
                counter.animator.advance(1 / 60);
            compare(counter.progress, 0);
            compare(counter.incoming.text, "10");
        }

        function test_rollingNumberCrossFadesUnderReduceMotion() {
            SystemPrefs.reduceMotion = true;
            counter.value = 11;
            counter.animator.advance(0.1);
            fuzzyCompare(counter.progress, 0.5, 1e-6);
            compare(counter.incoming.y, 0); // no roll, only the fade
            counter.animator.advance(0.1);
            compare(counter.progress, 0);
        }

        // Numbers read as lining figures: in the serif the figures font comes first; the sans
        // (lining already) is kept as it is.
        function test_rollingNumberDrawsLiningFigures_data() {
            return [
                { tag: "serif", font: AppFonts.brandTitleParchment, family: AppFonts.figuresFamily },
                { tag: "sans", font: AppFonts.brandTitle, family: AppFonts.brandTitle.family },
            ];
        }
        function test_rollingNumberDrawsLiningFigures(data) {
            counter.font = data.font;
            compare(counter.incoming.font.family, data.family);
            compare(counter.incoming.font.pixelSize, data.font.pixelSize);
            counter.font = AppFonts.body;
        }

        function test_panelHeights() {
            compare(panel.collapsedHeight, 60);
            compare(panel.halfHeight, 400);
            compare(panel.fullHeight, 684);
            panel.availableHeight = 200;
            compare(panel.halfHeight, 100);
            compare(panel.fullHeight, 100);
            compare(panel.resizeLabel, "Resize list");
        }

        function test_scrollsOnlyWhenFull() {
            fullOnly.detent = PanelDetent.Half;
            verify(!fullOnly.flickable.interactive);
            fullOnly.detent = PanelDetent.Full;
            verify(fullOnly.flickable.interactive);
            fullOnly.flickable.contentY = 200;
            fullOnly.controller.adjust(false); // the sheet's own move to half
            tryCompare(fullOnly.flickable, "contentY", 0, 2000);
        }
    }
}
