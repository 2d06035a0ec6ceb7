// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Profile
import Quorvane.Socials

// One walk through the friends side of the socials tab with a started sharing service and
// Ada's sample presence week, the friend page's chart filled with the profile's week bars as
// the tab shell does: the card counts Grace → her page (place, week) → her switch off → back →
// the friends list → Linus removed by swipe and dialog.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        SocialsView {
            anchors.fill: parent
            weekHoursBars: Component { WeekHoursBars {} }
        }
    }

    TestCase {
        name: "FriendsJourney"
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
            friends.usePresence(false);
            friends.setFriendCount(2);
            friendFixes.clear();
            friends.forgetSharingAndRequests();
        }

        function test_gracesPageThenLinusRemoved() {
            friends.loadProfile();
            tryVerify(function () { return friends.hasProfile() }, 10000);
            friends.useSharing(true);
            friends.usePresence(true);
            friendFixes.shareAt("u-grace", 60, "HG", "", 8.545, 47.375);
            friends.setFriendCount(2);
            const view = createTemporaryObject(viewComponent, root);
            friends.loadFriends();
            tryCompare(view.screen, "friendCount", 2, 10000);
            view.screen.sharing.setShareWithUser("u-grace", true);
            tryVerify(function () { return friends.serverShares("u-grace") === true }, 5000);

            // The card counts Grace, fresh in HG.
            const card = lookUp(view, "friendsOnCampusCard");
            tryCompare(card, "count", 1);
            compare(lookUp(card, "onCampusNames").text, "Grace Hopper in HG");

            // Her preview row opens her page.
            const stack = lookUp(view, "socialsGroupList");
            tapWhenStill(view, "friendRow_u-grace");
            tryCompare(stack, "depth", 2);
            tryCompare(stack, "busy", false);
            const page = stack.currentItem;
            compare(lookUp(page, "friendPlace").text, "On campus \u00B7 HG");
            // The week from the sample log, drawn by the profile's bars.
            const chart = lookUp(page, "friendWeekChart");
            tryVerify(function () { return chart.visible && chart.item !== null });
            compare(chart.item.title, "Seen on campus this week");
            verify(chart.item.days.length > 0);
            verify(chart.item.days.some(function (day) { return day.hasHours }));
            verify(lookUp(chart.item, "barColumn_0") !== null);
            verify(lookUp(page, "statWeekValue").text !== "\u2013");

            // Her switch off: the server hears it at once.
            const share = lookUp(page, "friendShareSwitch");
            tryVerify(function () { return share.enabled && share.checked });
            mouseClick(share);
            compare(share.checked, false);
            tryVerify(function () { return friends.serverShares("u-grace") === false }, 5000);

            // Back, then every friend.
            tapWhenStill(page, "friendBack");
            tryCompare(stack, "depth", 1);
            tryCompare(stack, "busy", false);
            compare(lookUp(view, "allFriendsText").text, "Manage friends & sharing");
            tapWhenStill(view, "allFriendsLink");
            tryCompare(stack, "depth", 2);
            tryCompare(stack, "busy", false);
            const list = stack.currentItem;
            compare(lookUp(list, "shareSwitch_u-grace").checked, false);

            // Linus pulled open, "Remove", confirmed.
            const row = lookUp(list, "friendListRow_u-linus");
            tryVerify(function () { return row.visible });
            mouseDrag(row, row.width / 2, row.height / 2, -140, 0);
            tryVerify(function () { return row.swipeOpen });
            tapWhenStill(list, "removeButton_u-linus");
            const dialog = lookUp(list, "removeFriendsListDialog");
            tryCompare(dialog, "open", true);
            tapWhenStill(dialog, "confirmButton");
            tryVerify(function () { return friends.requests("/api/friends/u-linus") === 1 }, 10000);
            tryVerify(function () { return lookUp(list, "friendListRow_u-linus") === null }, 10000);
            verify(!friends.isFriend("u-linus"));
            verify(lookUp(list, "friendListRow_u-grace") !== null);
        }
    }
}
