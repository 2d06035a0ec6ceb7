// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    property int calls: 0

    Column {
        x: 20
        y: 20
        spacing: 16
        width: 350
        PrimaryButton { id: primary; text: "Guide me there" }
        PrimaryButton { id: disabledPrimary; text: "Off"; enabled: false }
        SecondaryButton { id: secondary; text: "Later" }
        PressableButton {
            id: plain
            contentItem: Rectangle { implicitWidth: 60; implicitHeight: 30; color: "gray" }
        }
        GuideArrowButton { id: arrow; contentItem: AppIcon { name: "location.fill" } }
        Item {
            width: 100
            height: 60
            GuideMeButton {
                id: iconGuide
                x: 30
                y: 12
                iconOnly: true
                label: "Guide me there"
                action: function() { root.calls += 1; }
            }
        }
        GuideMeButton { id: compactGuide; compact: true; label: "Guide me there" }
        GuideMeButton { id: wideGuide; label: "Guide me there" }
        RoundIconButton { id: round; systemImage: "xmark"; size: 44; tapAction: function() { root.calls += 1; } }
        ChipView { id: chip; title: "Vegan"; systemImage: "leaf.fill"; tapAction: function() { root.calls += 1; } }
    }

    TestCase {
        name: "KitControls"
        when: windowShown

        function init() {
            ThemeStore.setMarauder(false);
            SystemPrefs.reduceMotion = false;
            root.calls = 0;
            harness.clear();
        }

        function cleanup() {
            ThemeStore.setMarauder(false);
            SystemPrefs.reduceMotion = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function pressAndCheck(button, scale, brightness) {
            mousePress(button);
            tryCompare(button, "scale", scale);
            compare(button.brightness, brightness);
            tryCompare(button, "shownBrightness", brightness);
            mouseRelease(button);
            tryCompare(button, "scale", 1);
            compare(button.brightness, 0);
        }

        function test_pressStyles() {
            pressAndCheck(plain, 0.97, -0.06);
            pressAndCheck(primary, 0.97, -0.06);
            pressAndCheck(secondary, 0.97, -0.04);
            pressAndCheck(arrow, 0.97, -0.08);
        }

        function test_pressedColoursAreDarker() {
            const fill = findChild(secondary, "fill");
            const r = fill.color.r, g = fill.color.g; // numbers, not a live colour reference
            mousePress(secondary);
            tryCompare(secondary, "shownBrightness", -0.04);
            verify(fill.color.r < r && fill.color.g < g);
            fuzzyCompare(fill.color.g, g - 0.04, 0.005);
            mouseRelease(secondary);
        }

        function test_parchmentPrimarySinksIntoItsShadow() {
            ThemeStore.setMarauder(true);
            const shadow = findChild(primary, "hardShadow");
            const fill = findChild(primary, "fill");
            compare(fill.radius, 8);
            compare(primary.topPadding, 11);
            fuzzyCompare(shadow.opacity, 0.18, 1e-6);
            const height = primary.height;
            mousePress(primary);
            compare(primary.pressOffset, 2);
            compare(primary.pressScale, 1);
            compare(shadow.opacity, 0);
            compare(primary.brightness, -0.06);
            compare(primary.height, height);
            mouseRelease(primary);
            compare(primary.pressOffset, 0);
        }

        function test_ordinaryPrimaryHasClearRuleAndShadow() {
            const shadow = findChild(primary, "hardShadow");
            const rule = findChild(primary, "innerRule");
            compare(shadow.opacity, 0);
            compare(rule.border.color.a, 0);
            compare(findChild(primary, "fill").radius, primary.height / 2);
            compare(primary.topPadding, 13);
            // Natural width: label plus 20 + 20.
            compare(primary.width, primary.implicitContentWidth + 40);
            compare(secondary.width, secondary.implicitContentWidth + 32);
        }

        function test_disabledColours() {
            compare(disabledPrimary.foreground, AppPalette.textTertiary);
            compare(disabledPrimary.fill, AppPalette.surfaceMuted);
            compare(primary.foreground, AppPalette.onAccent);
            compare(primary.fill, AppPalette.accent);
        }

        function test_iconGuideTakes34ButTouches44() {
            compare(iconGuide.width, 34);
            compare(iconGuide.height, 34);
            mouseClick(iconGuide, -4, -4); // inside the 44 square, outside the 34 frame
            compare(root.calls, 1);
            compare(harness.count("impact light"), 1);
            mouseClick(iconGuide, -7, 17); // beyond the touch area
            compare(root.calls, 1);
        }

        function test_guideTextForms() {
            verify(compactGuide.width < 350);
            compare(wideGuide.width, 350);
            mouseClick(wideGuide);
            compare(harness.count("impact light"), 1);
        }

        function test_roundIconHitsInsideItsCircle() {
            mouseClick(round, 3, 3); // corner of the square, outside the circle
            compare(root.calls, 0);
            mouseClick(round, 22, 22);
            compare(root.calls, 1);
        }

        function test_chipSelection() {
            const layer = findChild(chip, "selectionLayer");
            compare(layer.scale, 0.01);
            compare(layer.opacity, 0);
            mouseClick(chip, chip.width / 2, -5); // 5 points above still hits
            compare(root.calls, 1);
            compare(harness.count("selection"), 1);
            verify(!chip.selected); // the caller owns the selection
            chip.selected = true;
            tryCompare(layer, "scale", 1);
            tryCompare(layer, "opacity", 1);
            chip.selected = false;
            SystemPrefs.reduceMotion = true;
            tryCompare(layer, "opacity", 0);
            compare(chip.layerScale, 1); // under Reduce Motion the layer only fades
            tryCompare(layer, "scale", 1);
        }
    }
}
