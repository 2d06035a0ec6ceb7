// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Profile

// Journeys through the profile sheet against the dev server.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        ProfileView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "ProfileView"
        when: windowShown

        function cleanup() {
            ThemeStore.appearance = ThemeStore.System;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function openView() {
            const view = createTemporaryObject(viewComponent, root);
            verify(view);
            waitForRendering(view);
            return view;
        }

        // Brings a row of the list into the sheet.
        function scrollTo(view, name) {
            const list = findChild(view, "profileList");
            const item = findChild(view, name);
            verify(item, name);
            const y = item.mapToItem(list.contentItem, 0, 0).y;
            list.contentY = Math.max(0, Math.min(y - 100, list.contentHeight - list.height));
            return item;
        }

        function test_openingLoadsTheProfileOnce() {
            const before = harness.requests("/api/me");
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            compare(harness.requests("/api/me"), before + 1);
        }

        function test_stepFreeDimsAndBlocksThePicker() {
            const view = openView();
            const picker = scrollTo(view, "stairsOrLifts");
            const before = harness.requests("/api/me");
            const stepFree = findChild(view, "stepFreeSwitch");
            mouseClick(stepFree, stepFree.width - 40, stepFree.height / 2);
            compare(picker.opacity, 0.5);
            verify(!picker.enabled);
            const chosen = findChild(view, "stairsOrLiftsPicker").value;
            verify(chosen !== "lift");
            mouseClick(findChild(view, "segment_lift"));
            compare(findChild(view, "stairsOrLiftsPicker").value, chosen, "the dimmed picker takes no input");
            mouseClick(stepFree, stepFree.width - 40, stepFree.height / 2);
            compare(picker.opacity, 1.0);
            compare(harness.requests("/api/me"), before, "step-free sends nothing");
        }

        function test_stairsIsSavedToTheAccount() {
            const view = openView();
            scrollTo(view, "stairsOrLifts");
            mouseClick(findChild(view, "segment_stairs"));
            compare(findChild(view, "stairsOrLiftsPicker").value, "stairs");
            tryVerify(() => profileServer.routeVertical("u-ada") === "stairs");
        }

        function test_darkAppearanceSwitchesThePalette() {
            const view = openView();
            scrollTo(view, "appearance");
            mouseClick(findChild(view, "segment_dark"));
            verify(AppPalette.dark);
        }

        function test_licencesAndBack() {
            const view = openView();
            const row = scrollTo(view, "licencesRow");
            mouseClick(row);
            const list = findChild(view, "licencesList");
            tryVerify(() => list && list.count > 0);
            compare(findChild(view, "barTitle").text, "Licences");
            mouseClick(findChild(view, "backButton"));
            tryCompare(findChild(view, "barTitle"), "text", "Profile");
        }

        function test_vanishAsksThenTurnsSharingOff() {
            harness.clear();
            const view = openView();
            mouseClick(scrollTo(view, "vanishNow"));
            const dialog = findChild(view, "vanishDialog");
            verify(dialog.open);
            const confirm = findChild(dialog, "confirmButton");
            tryVerify(() => confirm.visible && confirm.width > 0);
            mouseClick(confirm);
            verify(!dialog.open);
            verify(harness.log().includes("notify success"), harness.log());
            verify(!findChild(view, "shareSwitch").checked);
        }

        function test_editOpensTheSheet() {
            const view = openView();
            mouseClick(findChild(view, "editProfile"));
            verify(findChild(view, "editSheet").open);
        }
    }
}
