// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Map
import Quorvane.Ui
import Quorvane.TestLookAround

Item {
    id: root
    width: 390
    height: 844

    StillLookAround {
        id: still
    }

    Component {
        id: sheetComponent
        NavLookAroundSheet {
            width: 390
            latitude: 46.9511
            longitude: 7.4386
        }
    }

    TestCase {
        name: "NavLookAroundSheet"
        when: windowShown

        function child(item, name) {
            return findChild(item, name);
        }

        function test_noImageryOnThisPlatform() {
            const sheet = createTemporaryObject(sheetComponent, root);
            tryCompare(sheet, "loaded", true);
            compare(child(sheet, "lookAroundTitle").text, "Look Around");
            verify(child(sheet, "lookAroundEmpty").visible);
            compare(child(sheet, "lookAroundEmpty").message, "No Look Around imagery here.");
            compare(child(sheet, "lookAroundEmpty").systemImage, "binoculars");
            verify(!child(sheet, "lookAroundPreview").visible);
        }

        function test_stillPictureAfterLoading() {
            still.held = true;
            const sheet = createTemporaryObject(sheetComponent, root, { service: still });
            wait(0);
            verify(!sheet.loaded);
            verify(child(sheet, "lookAroundLoading").visible);
            verify(!child(sheet, "lookAroundEmpty").visible);
            still.held = false;
            tryCompare(sheet, "hasScene", true);
            const preview = child(sheet, "lookAroundPreview");
            verify(preview.visible);
            compare(preview.height, 260);
            verify(!child(sheet, "lookAroundEmpty").visible);
            verify(!child(sheet, "lookAroundLoading").visible);
        }

        function test_answerAfterTheSheetWentIsDropped() {
            const asked = still.requests;
            const dropped = still.droppedAnswers;
            still.held = true;
            const sheet = sheetComponent.createObject(root, { service: still });
            tryCompare(still, "requests", asked + 1);
            sheet.destroy();
            wait(0);
            still.held = false; // the answer comes back to a sheet that is gone
            tryCompare(still, "droppedAnswers", dropped + 1);
            compare(still.requests, asked + 1);
        }

        function test_answerForAnOldCoordinateIsDropped() {
            const dropped = still.droppedAnswers;
            still.held = true;
            const sheet = createTemporaryObject(sheetComponent, root, { service: still });
            wait(0);
            sheet.latitude = 47.3769; // asks again before the first answer came
            still.held = false;
            tryCompare(sheet, "hasScene", true);
            compare(still.droppedAnswers, dropped + 1);
        }

        function test_failureShowsTheEmptyState() {
            still.failing = true;
            const sheet = createTemporaryObject(sheetComponent, root, { service: still });
            tryCompare(sheet, "loaded", true);
            verify(!sheet.hasScene);
            verify(child(sheet, "lookAroundEmpty").visible);
            still.failing = false;
        }
    }
}
