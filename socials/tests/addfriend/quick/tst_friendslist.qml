// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Socials

// The friends-on-campus card, the friends section's link and the friends list on the whole app:
// counts and faces, the link's two texts, the header and both footers, switches with and without
// the sharing service (a change reaches the server at once), and removal by swipe and dialog.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        SocialsView { anchors.fill: parent }
    }

    TestCase {
        name: "FriendsList"
        when: windowShown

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
        function tapWhenStill(parent, name) {
            let target = null;
            let last = null;
            tryVerify(function () {
                target = lookUp(parent, name);
                if (target === null)
                    return false;
                const at = target.mapToItem(null, 0, 0);
                const still = last !== null && at.x === last.x && at.y === last.y;
                last = at;
                return still && target.visible && target.enabled;
            }, 5000, name);
            mouseClick(target);
        }

        function cleanup() {
            friends.useSharing(false);
            friends.setFriendCount(2);
            friendFixes.clear();
        }

        /// A started sharing service, sharing on, for the signed-in Ada.
        function sharingOn() {
            friends.loadProfile();
            tryVerify(function () { return friends.hasProfile() }, 10000);
            friends.useSharing(true);
        }
        /// The socials list with `count` friends loaded.
        function socials(count) {
            friends.setFriendCount(count);
            const view = createTemporaryObject(viewComponent, root);
            friends.loadFriends();
            tryCompare(view.screen, "friendCount", count, 10000);
            return view;
        }
        function openList(view) {
            const stack = lookUp(view, "socialsGroupList");
            tapWhenStill(view, "allFriendsLink");
            tryCompare(stack, "depth", 2);
            tryCompare(stack, "busy", false);
            return stack.currentItem;
        }

        function test_card_data() {
            return [
                { tag: "no friends", friends: 0, fresh: 0, card: false },
                { tag: "nobody fresh", friends: 3, fresh: 0, card: true, faces: 0, more: "" },
                { tag: "three", friends: 3, fresh: 3, card: true, faces: 3, more: "" },
                { tag: "seven", friends: 9, fresh: 7, card: true, faces: 6, more: "+1" },
                { tag: "twenty", friends: 20, fresh: 20, card: true, faces: 6, more: "+14" },
            ];
        }
        function test_card(data) {
            const ids = ["u-grace", "u-linus", "u-emmy"];
            for (let i = 3; i < data.friends; ++i)
                ids.push("u-x" + (i - 2));
            for (let i = 0; i < data.fresh; ++i)
                friendFixes.shareAt(ids[i], 60 + i, "HG", "", 8.545, 47.375);
            const view = socials(data.friends);
            const card = lookUp(view, "friendsOnCampusCard");
            compare(card.visible, data.card);
            if (!data.card)
                return;
            compare(card.count, data.fresh);
            compare(lookUp(card, "onCampusOf").text, "of " + data.friends + " friends on campus now");
            compare(lookUp(card, "onCampusDot").visible, data.fresh > 0);
            compare(lookUp(card, "onCampusNobody").visible, data.fresh === 0);
            let faces = 0;
            for (let i = 0; i < data.friends; ++i) {
                const face = lookUp(card, "onCampusFace_" + ids[i]);
                if (face !== null && face.visible)
                    ++faces;
            }
            compare(faces, data.faces);
            const more = lookUp(card, "onCampusMore");
            compare(more.visible, data.more !== "");
            if (data.more !== "")
                compare(more.children[0].text, data.more);
        }

        function test_cardFollowsPositions() {
            const view = socials(2);
            const card = lookUp(view, "friendsOnCampusCard");
            compare(card.count, 0);
            friendFixes.shareAt("u-grace", 900, "HG", "", 8.545, 47.375);
            compare(card.count, 1);
            compare(lookUp(card, "onCampusNames").text, "Grace Hopper in HG");
            // Sharing from home: not on campus.
            friendFixes.shareAt("u-grace", 30, "", "", 8.70, 47.50);
            compare(card.count, 0);
        }

        function test_sectionLink_data() {
            return [
                { tag: "1", friends: 1, link: "Manage friends & sharing", rows: 1 },
                { tag: "3", friends: 3, link: "Manage friends & sharing", rows: 3 },
                { tag: "4", friends: 4, link: "All 4 friends & sharing", rows: 3 },
            ];
        }
        function test_sectionLink(data) {
            const view = socials(data.friends);
            compare(lookUp(view, "allFriendsText").text, data.link);
            compare(view.screen.friendPreview.length, data.rows);
        }

        function test_noShareMarkWhileSharingIsOff_data() {
            return [{ tag: "off", sharing: false }, { tag: "on", sharing: true }];
        }
        function test_noShareMarkWhileSharingIsOff(data) {
            if (data.sharing)
                sharingOn();
            const view = socials(2);
            view.screen.sharing.setShareWithUser("u-grace", true);
            const row = lookUp(view, "friendRow_u-grace");
            tryVerify(function () { return view.screen.sharing.isSharedWith("u-grace") === data.sharing });
            compare(lookUp(row, "sharedMark").visible, data.sharing);
            if (data.sharing)
                compare(lookUp(row, "sharedMark").Accessible.name, "You share your location with Grace Hopper");
        }

        function test_headerAndFooter_data() {
            return [
                { tag: "none, off", friends: 0, sharing: false, header: "FRIENDS", footer: "Location sharing is off" },
                { tag: "one, on", friends: 1, sharing: true, header: "1 FRIEND", footer: "Each switch decides" },
                { tag: "four, on", friends: 4, sharing: true, header: "4 FRIENDS", footer: "Each switch decides" },
            ];
        }
        function test_headerAndFooter(data) {
            if (data.sharing)
                sharingOn();
            const view = socials(data.friends);
            const stack = lookUp(view, "socialsGroupList");
            let page;
            if (data.friends === 0) {
                stack.openFriendsList();
                tryCompare(stack, "busy", false);
                page = stack.currentItem;
                verify(lookUp(page, "friendsListEmpty").visible);
            } else {
                page = openList(view);
            }
            compare(lookUp(page, "friendsListTitle").text, "Friends");
            compare(lookUp(page, "friendsListHeader").text, data.header);
            verify(lookUp(page, "friendsListFooter").text.startsWith(data.footer));
        }

        function test_switchesWithoutTheServiceKeepTheStoredChoice() {
            const view = socials(2);
            const page = openList(view);
            const grace = lookUp(page, "shareSwitch_u-grace");
            const sent = friends.requests("/api/vismo/sharing");
            verify(!grace.enabled);
            const before = grace.checked;
            mouseClick(grace);
            compare(grace.checked, before);
            compare(friends.requests("/api/vismo/sharing"), sent);
        }

        function test_aSwitchReachesTheServer() {
            sharingOn();
            const view = socials(2);
            const page = openList(view);
            const linus = lookUp(page, "shareSwitch_u-linus");
            tryVerify(function () { return linus.enabled });
            verify(!linus.checked);
            mouseClick(linus);
            // At once, before any answer.
            compare(linus.checked, true);
            tryVerify(function () { return friends.serverShares("u-linus") === true }, 5000);
        }

        function swipeOpen(page, id) {
            const row = lookUp(page, "friendListRow_" + id);
            tryVerify(function () { return row.visible });
            mouseDrag(row, row.width / 2, row.height / 2, -140, 0);
            tryVerify(function () { return row.swipeOpen });
            return row;
        }

        function test_cancellingChangesNothing() {
            const view = socials(2);
            const page = openList(view);
            swipeOpen(page, "u-linus");
            tapWhenStill(page, "removeButton_u-linus");
            const dialog = lookUp(page, "removeFriendsListDialog");
            tryCompare(dialog, "open", true);
            compare(dialog.title, "Remove friend?");
            compare(dialog.confirmText, "Remove Linus Pauling");
            tapWhenStill(dialog, "cancelButton");
            tryCompare(dialog, "open", false);
            compare(page.removingId, "");
            // No removal started (it would be running now).
            verify(!page.model.removing);
            verify(friends.isFriend("u-linus"));
            compare(friends.requests("/api/friends/u-linus"), 0);
            compare(page.model.count, 2);
        }

        function test_removal_data() {
            return [
                { tag: "the server removes him", status: 0 },
                { tag: "a server fault", status: 500 },
            ];
        }
        function test_removal(data) {
            sharingOn();
            const view = socials(2);
            const page = openList(view);
            page.model.setShared("u-linus", true);
            if (data.status !== 0)
                friends.failNext("/api/friends/u-linus", data.status);
            swipeOpen(page, "u-linus");
            tapWhenStill(page, "removeButton_u-linus");
            const dialog = lookUp(page, "removeFriendsListDialog");
            tryCompare(dialog, "open", true);
            tapWhenStill(dialog, "confirmButton");
            if (data.status === 0) {
                tryVerify(function () { return lookUp(page, "friendListRow_u-linus") === null }, 10000);
                verify(!lookUp(page, "friendsListError").visible);
                verify(!friends.isFriend("u-linus"));
            } else {
                tryVerify(function () { return !page.model.removing && page.model.removeError !== "" }, 10000);
                compare(page.model.removeError, "Couldn't remove Linus Pauling: The server could not do it right now.");
                verify(lookUp(page, "friendsListError").visible);
                verify(lookUp(page, "friendListRow_u-linus") !== null);
                verify(friends.isFriend("u-linus"));
            }
            // Sharing goes off either way.
            verify(!view.screen.sharing.isSharedWith("u-linus"));
        }
    }
}
