// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Profile

// Journeys through the profile's week on campus (Ada's sample presence log in its last week)
// and her contributions against the dev server.
Item {
    id: root
    width: 390
    height: 844

    property real viewTop: 0

    Component {
        id: viewComponent
        ProfileView {
            y: root.viewTop
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "StatsSection"
        when: windowShown

        function cleanup() {
            SystemPrefs.reduceMotion = false;
            harness.failPath("");
            profileServer.releaseHeld();
            profileServer.setFriends("u-ada", "u-linus", true);
            presence.sampleWeek();
            root.viewTop = 0;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function openView() {
            const view = createTemporaryObject(viewComponent, root);
            verify(view);
            waitForRendering(view);
            return view;
        }
        function scrollTo(view, name) {
            const list = findChild(view, "profileList");
            const item = findChild(view, name);
            verify(item, name);
            const y = item.mapToItem(list.contentItem, 0, 0).y;
            list.contentY = Math.max(0, Math.min(y - 100, list.contentHeight - list.height));
            return item;
        }
        function yOf(view, name) {
            const item = findChild(view, name);
            verify(item, name);
            return item.mapToItem(null, 0, 0).y;
        }

        function test_rowsInOrder() {
            const view = openView();
            const names = ["activityRings", "weekHoursBars", "campusStreakRow", "mostVisitedBuildingRow",
                "mostVisitedRoomRow", "longestDayRow"];
            for (let i = 1; i < names.length; ++i)
                verify(yOf(view, names[i - 1]) < yOf(view, names[i]), names[i - 1] + " above " + names[i]);
            verify(findChild(view, "mostVisitedRoomRow").visible);
            verify(findChild(view, "longestDayRow").trailing !== "\u2014");
        }

        function test_anEmptyWeek() {
            presence.emptyWeek();
            const view = openView();
            compare(findChild(view, "mostVisitedBuildingRow").trailing, "\u2014");
            compare(findChild(view, "longestDayRow").trailing, "\u2014");
            verify(!findChild(view, "mostVisitedRoomRow").visible);
            verify(!findChild(view, "rankingBlock").visible);
            compare(findChild(view, "streakText").text, "0 campus days in a row");
        }

        function test_aRingTapExplainsAndTheHoleClears() {
            const view = openView();
            const cluster = scrollTo(view, "ringCluster");
            const rings = findChild(view, "activityRings");
            harness.clear();
            mouseClick(cluster, 68, 68 - 60); // the outer band, at the top
            compare(rings.selected, 0);
            compare(harness.count("selection"), 1);
            verify(findChild(view, "ringExplanation").visible);
            verify(findChild(view, "ringDetail").text.indexOf("% of your 30 h week") > 0);
            tryCompare(findChild(view, "ring_streak"), "opacity", 0.28, 3000);
            mouseClick(cluster, 68, 68); // the hole
            compare(rings.selected, -1);
            compare(harness.count("selection"), 2);
            verify(!findChild(view, "ringExplanation").visible);
        }

        function test_aBarPickedAndUnpicked() {
            const view = openView();
            const column = scrollTo(view, "barColumn_1");
            const readout = findChild(view, "barsReadout");
            verify(!readout.visible);
            mouseClick(column);
            verify(readout.visible);
            verify(readout.text.indexOf("Tue \u00B7 ") === 0, readout.text);
            mouseClick(column);
            verify(!readout.visible);
        }

        function test_revealOnlyInTheBandAndOnce() {
            root.viewTop = root.height - 120; // the list starts near the window's bottom
            const view = openView();
            const rings = findChild(view, "activityRings");
            verify(rings.mapToItem(null, 0, 0).y >= root.height - 40);
            verify(!rings.shown, "below the band: not revealed");
            const list = findChild(view, "profileList");
            list.contentY = rings.mapToItem(list.contentItem, 0, 0).y; // the rings' top at the list's top
            tryVerify(() => rings.shown);
            const sweep = findChild(view, "ring_hours");
            tryVerify(() => sweep.progress > 0.1, 3000, "the ring sweeps to its value");
            list.contentY = 0;
            list.contentY = rings.mapToItem(list.contentItem, 0, 0).y;
            verify(rings.shown, "not hidden again");
        }

        function test_reduceMotionFadesWithoutASpring() {
            SystemPrefs.reduceMotion = true;
            root.viewTop = root.height - 120;
            const view = openView();
            const rings = findChild(view, "activityRings");
            const cluster = findChild(view, "ringCluster");
            compare(cluster.opacity, 0, "hidden before the reveal");
            const hours = findChild(view, "ring_hours");
            const list = findChild(view, "profileList");
            list.contentY = rings.mapToItem(list.contentItem, 0, 0).y;
            tryVerify(() => rings.shown);
            compare(hours.progress, hours.modelData.progress, "the finished ring at once");
            tryCompare(cluster, "opacity", 1, 2000);
        }

        function tiles(view) {
            return ["walksTile", "metresTile", "pointsTile", "rankTile"].map(
                name => findChild(view, name).value + " " + findChild(view, name).label);
        }

        function test_contributions_data() {
            return [
                { tag: "both answered", failing: "", first: "4 walks", rankFailed: false },
                { tag: "walks failing", failing: "/api/v2/me/contributions", first: "0 walks", rankFailed: false },
                { tag: "leaderboard failing", failing: "/api/beacons/leaderboard", first: "4 walks", rankFailed: true },
            ];
        }
        function test_contributions(row) {
            harness.failPath(row.failing);
            const view = openView();
            const section = scrollTo(view, "contributionTiles");
            tryVerify(() => section.visible, 5000);
            const shown = tiles(view);
            compare(shown.length, 4);
            compare(shown[0], row.first);
            compare(findChild(view, "rankTile").value === "\u2013", row.rankFailed);
            verify(!findChild(view, "contributionsFailed").visible);
        }

        function test_heldContributionsSayLoading() {
            profileServer.hold("/api/v2/me/contributions");
            const view = openView();
            const loading = scrollTo(view, "contributionsLoading");
            tryVerify(() => profileServer.heldCount() > 0, 5000, "the walks are asked for");
            verify(loading.visible);
            compare(findChild(loading, "contributionsLoadingText").text, "Loading\u2026");
            verify(!findChild(view, "contributionTiles").visible);
            verify(!findChild(view, "contributionsFailed").visible);
            profileServer.releaseHeld();
            tryVerify(() => findChild(view, "contributionTiles").visible, 5000);
            verify(!loading.visible);
        }

        function test_bothFailingSayUnavailable() {
            harness.failPath("/api/"); // the walks and the leaderboard alike
            const view = openView();
            const failed = scrollTo(view, "contributionsFailed");
            tryVerify(() => failed.visible, 5000);
            compare(failed.text, "Contributions are unavailable right now.");
            verify(!findChild(view, "contributionTiles").visible);
            verify(!findChild(view, "contributionsLoading").visible);
        }

        // The names of the ranking's rows, first place first.
        function rankNames(view) {
            const names = [];
            for (let place = 1; place <= 5; ++place) {
                const row = findChild(view, "rankRow_" + place);
                if (row && row.visible)
                    names.push(findChild(row, "rankName").text);
            }
            return names;
        }

        function test_theRankingFollowsTheFriendsList() {
            harness.refreshFriends();
            const view = openView();
            scrollTo(view, "rankingBlock");
            tryVerify(() => rankNames(view).length === 2, 5000, "Grace and Linus");
            const both = rankNames(view);
            verify(both.includes("Linus Pauling"), both);
            profileServer.setFriends("u-ada", "u-linus", false);
            harness.refreshFriends();
            tryVerify(() => rankNames(view).length === 1, 5000, "a former friend has no place");
            compare(rankNames(view), both.filter(name => name !== "Linus Pauling"));
            profileServer.setFriends("u-ada", "u-linus", true);
            harness.refreshFriends();
            tryVerify(() => rankNames(view).length === 2, 5000, "back among the friends");
            compare(rankNames(view), both);
        }
    }
}
