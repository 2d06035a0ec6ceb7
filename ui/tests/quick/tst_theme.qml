// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    ThemedRoot {
        id: themed
        anchors.fill: parent
        content: Component {
            Rectangle {
                color: AppPalette.surface
                property alias title: title
                property alias brand: brand
                ScreenTitle {
                    id: title
                    text: "Places"
                }
                BrandTitle {
                    id: brand
                    y: 80
                    text: "Log in"
                }
                AppIcon {
                    y: 40
                    name: "fork.knife"
                }
            }
        }
    }

    Rectangle {
        id: swatch
        width: 20
        height: 20
        color: AppPalette.surface
        border.color: AppPalette.hairline
    }

    TestCase {
        name: "Theme"
        when: windowShown

        function initTestCase() {
            ThemeStore.setMarauder(false);
            ThemeStore.appearance = ThemeStore.Light;
            SystemPrefs.systemDark = false;
        }

        function init() {
            harness.clear();
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_switchRecoloursBoundComponents() {
            compare(swatch.color, "#ffffff");
            ThemeStore.appearance = ThemeStore.Dark;
            compare(swatch.color, "#1c1d1f");
            compare(swatch.border.color, "#323438");
            ThemeStore.setMarauder(true);
            compare(swatch.color, "#2a2017");
            ThemeStore.appearance = ThemeStore.Light;
            compare(swatch.color, "#f8efd8");
            ThemeStore.setMarauder(false);
            compare(swatch.color, "#ffffff");
            compare(harness.log(), ["notify success", "notify success"]);
        }

        function test_systemAppearanceFollowsTheSystem() {
            ThemeStore.appearance = ThemeStore.System;
            SystemPrefs.systemDark = true;
            compare(swatch.color, "#1c1d1f");
            SystemPrefs.systemDark = false;
            compare(swatch.color, "#ffffff");
            ThemeStore.appearance = ThemeStore.Light;
        }

        function test_themeSwitchRebuildsTheTree() {
            const builds = themed.builds;
            compare(themed.item.title.font.family, AppFonts.displayFamily);
            ThemeStore.setMarauder(true);
            compare(themed.builds, builds + 1);
            compare(themed.item.title.font.family, AppFonts.serifFamily);
            compare(themed.item.title.font.pixelSize, 24);
            compare(themed.item.brand.font.family, AppFonts.serifFamily);
            compare(themed.item.brand.font.pixelSize, 31);
            compare(themed.item.brand.font.letterSpacing, 0);
            compare(ThemeStore.revision > 0, true);
            ThemeStore.setMarauder(false);
            compare(themed.item.title.font.family, AppFonts.displayFamily);
            compare(themed.item.brand.font.family, AppFonts.displayFamily);
            compare(themed.item.brand.font.pixelSize, 28);
            compare(themed.item.brand.font.weight, Font.ExtraBold);
            fuzzyCompare(themed.item.brand.font.letterSpacing, -0.4, 0.02);
        }

        function test_phrases() {
            compare(ThemeStore.phraseMatch("A brittle kettle hums by my old rug!"), ThemeStore.Enable);
            compare(ThemeStore.phraseMatch("Copper windmills."), ThemeStore.Disable);
            compare(ThemeStore.phraseMatch("Library"), -1);
        }
    }
}
