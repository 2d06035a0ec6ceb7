// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Socials

// The friends section of the socials list and a friend's page on the whole app: the rows, the
// page's texts, and removing a friend when the server takes it and when it fails.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        SocialsView { anchors.fill: parent }
    }

    TestCase {
        name: "Friends"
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
            friends.befriendGrace();
        }

        function openGrace() {
            const view = createTemporaryObject(viewComponent, root);
            friends.loadFriends();
            tryVerify(function () { return view.screen.friendCount >= 2 }, 10000);
            const list = lookUp(view, "socialsGroupList");
            verify(lookUp(view, "friendRow_u-linus") !== null);
            tapWhenStill(view, "friendRow_u-grace");
            tryCompare(list, "depth", 2);
            tryCompare(list, "busy", false);
            return { view: view, list: list, page: list.currentItem };
        }

        function test_thePageOfAFriend() {
            const { page } = openGrace();
            compare(lookUp(page, "friendName").text, "Grace Hopper");
            compare(lookUp(page, "friendHandle").text, "@grace");
            compare(lookUp(page, "friendPlace").text, "Not sharing with you");
            compare(lookUp(page, "statWeekValue").text, "\u2013");
            verify(!lookUp(page, "statLongest").visible);
            // Without a sharing service the switch shows the stored choice and cannot change.
            verify(!lookUp(page, "friendShareSwitch").enabled);
            verify(page.model.showing);
        }

        function test_removal_data() {
            return [
                { tag: "the server removes her", status: 0 },
                { tag: "a server fault", status: 500 },
            ];
        }
        function test_removal(data) {
            const { view, list, page } = openGrace();
            if (data.status !== 0)
                friends.failNext("/api/friends/u-grace", data.status);
            tapWhenStill(page, "removeFriendButton");
            const dialog = lookUp(page, "removeFriendDialog");
            tryCompare(dialog, "open", true);
            compare(dialog.title, "Remove Grace Hopper?");
            tapWhenStill(dialog, "confirmButton");
            if (data.status === 0) {
                tryCompare(list, "depth", 1, 10000);
                tryVerify(function () { return !friends.isFriend("u-grace") }, 10000);
                tryVerify(function () { return lookUp(view, "friendRow_u-grace") === null });
            } else {
                tryVerify(function () { return page.model.removeError !== "" }, 10000);
                verify(page.model.removeError.startsWith("Couldn't remove Grace Hopper: "));
                verify(lookUp(page, "removeError").visible);
                compare(list.depth, 2);
                verify(friends.isFriend("u-grace"));
            }
        }
    }
}
