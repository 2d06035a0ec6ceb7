// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Socials

// The socials list's frame on the whole app: the header on one line or two by the width, and
// pull to refresh reloading friends and groups.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        SocialsView { }
    }

    TestCase {
        name: "SocialsFrame"
        when: windowShown

        function makeView(width) {
            const view = createTemporaryObject(viewComponent, root, { width: width, height: root.height });
            verify(view !== null);
            return view;
        }

        function cleanup() {
            friends.releaseAll();
        }

        function test_header_data() {
            return [
                { tag: "wide: one line", width: 390, oneLine: true },
                { tag: "narrow: two lines", width: 200, oneLine: false },
            ];
        }
        function test_header(data) {
            const view = makeView(data.width);
            const title = findChild(view, "socialsTitle");
            const button = findChild(view, "addFriendButton");
            tryVerify(function () { return title.width > 0 && button.width > 0 });
            const t = title.mapToItem(view, 0, 0);
            const b = button.mapToItem(view, 0, 0);
            const header = findChild(view, "socialsHeader");
            // Both stay inside the header's width.
            verify(b.x + button.width <= header.mapToItem(view, 0, 0).x + header.width + 0.5);
            if (data.oneLine) {
                verify(b.y < t.y + title.height, "the button sits beside the title");
                verify(b.x >= t.x + title.width + 8);
            } else {
                verify(b.y >= t.y + title.height, "the button sits under the title");
                compare(b.x, t.x);
            }
        }

        function test_pull_data() {
            return [
                { tag: "a short pull does nothing", distance: 40, refreshes: false },
                { tag: "past the threshold reloads", distance: 160, refreshes: true },
            ];
        }
        function test_pull(data) {
            const view = makeView(root.width);
            const scroll = findChild(view, "socialsScroll");
            tryVerify(function () { return view.screen && view.screen.ready });
            friends.hold("/api/friends");
            // A finger drags the list down and lets go.
            mousePress(scroll, 100, 100);
            const steps = 16;
            for (let i = 1; i <= steps; ++i)
                mouseMove(scroll, 100, 100 + data.distance * i / steps, 10);
            mouseRelease(scroll, 100, 100 + data.distance);
            // Letting go decides at once.
            compare(view.screen.refreshing, data.refreshes);
            if (!data.refreshes) {
                compare(friends.held(), 0);
                return;
            }
            tryVerify(function () { return friends.held() > 0 });
            verify(findChild(view, "pullMark").visible);
            friends.releaseAll();
            tryCompare(view.screen, "refreshing", false, 10000);
        }
    }
}
