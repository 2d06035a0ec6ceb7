// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Socials

// The add-a-friend sheet of the socials tab, on the whole app: the own invite, a friend's code
// scanned off the camera, the search, and the scanner's permission layers.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        SocialsView { anchors.fill: parent }
    }

    TestCase {
        name: "AddFriend"
        when: windowShown

        // Repeater rows hang in the visual tree only: look there as well.
        function lookUp(parent, name) {
            const found = findChild(parent, name);
            if (found !== null)
                return found;
            for (let i = 0; parent.children !== undefined && i < parent.children.length; ++i) {
                const child = parent.children[i];
                if (child.objectName === name)
                    return child;
                const deeper = lookUp(child, name);
                if (deeper !== null)
                    return deeper;
            }
            return null;
        }
        // The sheets cover the whole window: they hang in the window's content item.
        function item(view, name) {
            let found = lookUp(view, name);
            if (found === null && view.Window.window)
                found = lookUp(view.Window.window.contentItem, name);
            verify(found !== null, "no item " + name);
            return found;
        }
        // A tap once the item shows and stands still (a sheet rises, positioners lay out per frame).
        function tap(view, name) {
            const target = item(view, name);
            let last = null;
            tryVerify(function () {
                const at = target.mapToItem(null, 0, 0);
                const still = last !== null && at.x === last.x && at.y === last.y;
                last = at;
                return still && target.visible && target.enabled;
            }, 5000, name);
            mouseClick(target);
        }
        property var view: null
        function openSheet() {
            view = createTemporaryObject(viewComponent, root);
            friends.loadProfile();
            tryVerify(function () { return friends.hasProfile() });
            tap(view, "addFriendButton");
            tryCompare(view.screen, "showAddFriend", true);
            return view;
        }
        // Steps the manual clock in camera frames until `done` holds.
        function advanceUntil(done) {
            tryVerify(function () {
                if (done())
                    return true;
                harness.advance(0.2);
                return false;
            }, 10000);
        }

        function cleanup() {
            // The view goes only after the test: its sheet must not cover the next one's.
            if (view)
                view.visible = false;
            view = null;
            friends.releaseInvites();
            friends.useCamera("authorized");
        }

        function test_journey() {
            friends.unfriendEmmy();
            friends.showEmmysInvite();
            friends.holdInvites();
            const view = openSheet();
            const page = view.screen.addFriend;
            verify(item(view, "inviteCodeLoading").visible);
            verify(!item(view, "shareLink").visible);
            tryVerify(function () { return friends.held() > 0 });
            compare(friends.releaseInvites(), 1);
            tryVerify(function () { return item(view, "inviteCode").visible });
            verify(page.inviteURL.startsWith("quorvane://invite?code="));
            compare(item(view, "qrCode").text, page.inviteURL);
            verify(item(view, "qrCode").valid);
            compare(item(view, "inviteHandle").text, "@ada");

            tap(view, "scanCode");
            tryVerify(function () { return findChild(view, "qrScanSheet") !== null });
            compare(findChild(view, "qrScanSheet").status, "authorized");
            verify(friends.cameraRunning());
            // The Wi-Fi code passes unnoticed; Emmy's invite closes the scanner and is accepted.
            advanceUntil(function () { return !page.showScanner });
            verify(!friends.cameraRunning());
            tryCompare(page, "note", "Friend added.", 15000);
            compare(page.error, "");

            tap(view, "usernameField");
            keyClick(Qt.Key_E);
            keyClick(Qt.Key_M);
            compare(page.query, "em");
            harness.advance(0.35);
            tryVerify(function () { return lookUp(view.Window.window.contentItem, "searchHit_emmy") !== null }, 15000);
            verify(item(item(view, "searchHit_emmy"), "friendPill").visible);
            verify(!item(item(view, "searchHit_emmy"), "addButton").visible);
        }

        function test_shareSheet() {
            const view = openSheet();
            const page = view.screen.addFriend;
            tryVerify(function () { return page.inviteURL !== "" });
            tap(view, "shareLink");
            const sheet = item(view, "linkShareSheet");
            tryVerify(function () { return sheet.opened });
            compare(item(view, "sharedLink").text, page.inviteURL);
            tap(view, "copyLink");
            compare(view.screen.shareSheet.status, "Link copied.");
            tap(view, "closeShareSheet");
            tryVerify(function () { return !sheet.visible });
            compare(view.screen.shareSheet.open, false);
        }

        function test_permissionLayers_data() {
            return [
                { tag: "not decided, then allowed", status: "notDetermined", answer: true,
                  first: "scanAsking", then: "scanCamera" },
                { tag: "not decided, then refused", status: "notDetermined", answer: false,
                  first: "scanAsking", then: "scanDenied" },
                { tag: "denied", status: "denied", first: "scanDenied" },
                { tag: "restricted", status: "restricted", first: "scanDenied" },
                { tag: "allowed", status: "authorized", first: "scanCamera" },
            ];
        }
        function test_permissionLayers(data) {
            friends.useCamera(data.status);
            const view = openSheet();
            tap(view, "scanCode");
            tryVerify(function () { return findChild(view, "qrScanSheet") !== null });
            const sheet = findChild(view, "qrScanSheet");
            const layers = ["scanAsking", "scanCamera", "scanDenied"];
            const shows = function (name) {
                for (const layer of layers)
                    compare(item(sheet, layer).visible, layer === name, layer);
                verify(item(sheet, "scanClose").visible);
                verify(item(sheet, "scanHint").visible);
            };
            shows(data.first);
            if (data.then !== undefined) {
                friends.answerCamera(data.answer);
                shows(data.then);
            }
            tap(sheet, "scanClose");
            compare(view.screen.addFriend.showScanner, false);
            tryVerify(function () { return findChild(view, "qrScanSheet") === null });
        }
    }
}
