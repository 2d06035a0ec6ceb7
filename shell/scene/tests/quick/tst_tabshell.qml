// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: shellComponent
        MainTabView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "TabShell"
        when: windowShown

        property var shell: null

        function init() {
            // Runs of the services started by earlier tests reload the social data at their
            // end; none may land in the middle of a test.
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            harness.signIn();
            ShellApp.selectedTab = "navigate";
            ShellApp.showProfile = false;
            shell = createTemporaryObject(shellComponent, root);
            verify(shell);
            harness.clear();
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function tabButton(tab) {
            const button = findChild(shell, "tab-" + tab);
            verify(button, tab);
            return button;
        }

        function tap(tab) {
            mouseClick(tabButton(tab));
        }

        function slot(tab) {
            return findChild(shell, "slot-" + tab);
        }

        function test_onlyNavigateBuiltAtStart() {
            verify(shell.screen("navigate"));
            compare(shell.screen("socials"), null);
            compare(shell.screen("schedule"), null);
            verify(slot("navigate").visible);
        }

        // Samples of the map area (below the search column) that differ from its first one:
        // a drawn campus sets its buildings apart from the ground.
        function drawnMapSamples() {
            const image = grabImage(shell);
            const first = image.pixel(20, 300);
            let differing = 0;
            for (let y = 300; y < 700; y += 5)
                for (let x = 10; x < 380; x += 5)
                    if (!Qt.colorEqual(image.pixel(x, y), first))
                        ++differing;
            return differing;
        }

        function test_navigateTabDrawsItsMapAndKeepsItAcrossTabs() {
            const navigate = shell.screen("navigate");
            tryVerify(function () { return navigate.screen.model && navigate.screen.model.levelFeatureCount > 0 }, 10000);
            const canvas = findChild(navigate, "mapCanvas");
            verify(canvas);
            tryCompare(canvas, "backEnd", "vector"); // the default map style
            canvas.flush();
            waitForRendering(shell);
            verify(drawnMapSamples() > 60, "the navigate tab's map is nearly blank");

            tap("socials");
            verify(!slot("navigate").visible);
            tap("navigate");
            compare(findChild(shell.screen("navigate"), "mapCanvas"), canvas, "the map is kept");
            waitForRendering(shell);
            verify(drawnMapSamples() > 60, "the map is drawn again on coming back");
        }

        function test_tabsBuiltOnFirstPickAndKept() {
            const navigate = shell.screen("navigate");
            tap("socials");
            compare(ShellApp.selectedTab, "socials");
            const socials = shell.screen("socials");
            verify(socials);
            compare(shell.screen("schedule"), null);
            // The navigate screen is kept, hidden: invisible, without input, out of the
            // accessibility tree.
            compare(shell.screen("navigate"), navigate);
            verify(!slot("navigate").visible);
            verify(!slot("navigate").enabled);
            verify(slot("navigate").Accessible.ignored);
            verify(slot("socials").visible);

            tap("schedule");
            verify(shell.screen("schedule"));
            tap("socials");
            compare(shell.screen("socials"), socials, "the socials screen is the one built first");
            tap("navigate");
            compare(shell.screen("navigate"), navigate);
        }

        // A friend's page draws her week with the profile's bar chart, not the plain stand-in.
        function test_socialsGetTheProfilesWeekBars() {
            tap("socials");
            const socials = shell.screen("socials");
            verify(socials.weekHoursBars !== null);
            const bars = createTemporaryObject(socials.weekHoursBars, root, { title: "Week", days: [] });
            verify(bars);
            compare(bars.picked, "");
            compare(typeof bars.pick, "function");
        }

        function test_tapPlaysSelectionHapticOnlyOnChange() {
            tap("navigate");
            compare(harness.count("selection"), 0, "the selected tab again: no haptic");
            compare(ShellApp.selectedTab, "navigate");
            tap("schedule");
            compare(harness.count("selection"), 1);
            compare(ShellApp.selectedTab, "schedule");
            tap("schedule");
            compare(harness.count("selection"), 1);
        }

        function test_tabButtonsTellTheSelection() {
            verify(tabButton("navigate").Accessible.selected);
            verify(!tabButton("socials").Accessible.selected);
            tap("socials");
            verify(tabButton("socials").Accessible.selected);
            verify(!tabButton("navigate").Accessible.selected);
        }

        function test_selectionFromTheModelBuildsTheTab() {
            ShellApp.selectedTab = "schedule";
            verify(shell.screen("schedule"));
            verify(slot("schedule").visible);
            compare(harness.count("selection"), 0, "only a tap plays the haptic");
        }

        function test_guidancePill_data() {
            return [
                { tag: "no guidance, socials", guiding: "", tab: "socials", shown: false },
                { tag: "guiding, navigate", guiding: "HG E 02", tab: "navigate", shown: false },
                { tag: "guiding, socials", guiding: "HG E 02", tab: "socials", shown: true },
                { tag: "guiding, schedule", guiding: "HG E 02", tab: "schedule", shown: true }
            ];
        }
        function test_guidancePill(data) {
            // The pill then stands where it rests at once (no slide to wait for).
            SystemPrefs.reduceMotion = true;
            harness.setGuidingTo(data.guiding);
            ShellApp.selectedTab = data.tab;
            const pill = findChild(shell, "guidancePill");
            compare(pill.wanted, data.shown);
            compare(pill.enabled, data.shown);
            if (data.shown) {
                compare(pill.Accessible.name, "Guidance to HG E 02 is running");
                // It rests 8 points above the tab bar.
                compare(pill.restY, shell.height - shell.barHeight - 8 - pill.height);
                mouseClick(pill);
                compare(ShellApp.selectedTab, "navigate");
                verify(!pill.wanted);
            }
            harness.setGuidingTo("");
            SystemPrefs.reduceMotion = false;
        }

        function test_profileButtonOpensTheSheet() {
            const button = findChild(shell, "profileButton");
            verify(button);
            mouseClick(button);
            verify(ShellApp.showProfile);
            compare(harness.count("impact light"), 1);
            const sheet = findChild(shell, "profileSheet");
            verify(sheet.open);
            ShellApp.showProfile = false;
            verify(!sheet.open);
        }

        // The header draws the signed-in user's own avatar record (Ada's preset figure).
        function test_headerShowsTheUsersAvatar() {
            // The services' run after the sign-in loads the user, whichever test ran before.
            ShellApp.startServices();
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            const avatar = findChild(shell, "avatar");
            verify(avatar);
            tryVerify(() => ShellApp.avatar !== null && ShellApp.avatar !== undefined, 20000);
            compare(ShellApp.avatar.preset_id, "ada");
            verify(avatar.showsFigure);
            compare(avatar.Accessible.name, ShellApp.headerName + "'s avatar");
        }

        // A canteen's detail in the navigate tab carries its menu: the canteen's own dishes of
        // the day in the server's order; another day is asked for once, a shown one not again.
        function test_canteenDetailShowsItsMenu() {
            const navigate = shell.screen("navigate");
            navigate.screen.chipAction("food");
            tryVerify(() => /^[0-9]+ open now$/.test(navigate.screen.browseListTrailing), 10000);
            navigate.screen.model.handleMarkerTap("canteen-mensa-forum");
            tryVerify(() => findChild(shell, "canteenMenuView") !== null, 10000);
            const view = findChild(shell, "canteenMenuView");
            compare(view.canteen.id, "mensa-forum");
            tryCompare(view.menu, "state", "dishes", 10000);
            compare(view.menu.dishes.map(d => d.id), ["d-forum-1", "d-forum-2", "d-forum-3"]);
            verify(findChild(view, "menuDish_d-forum-1").visible);
            const asked = signin.requestCount("/api/food/dishes");
            view.menu.select(1);
            tryVerify(() => view.menu.state !== "loading", 10000);
            view.menu.select(0);
            compare(view.menu.state, "dishes");
            compare(signin.requestCount("/api/food/dishes"), asked + 1);
        }

        // The navigate tab's search finds a group by its name: picking it brings up the
        // socials tab on the group's page, whether that tab is built by the pick or was kept.
        function test_searchedGroupOpensItsPage_data() {
            return [
                { tag: "socials built by the pick", builtBefore: false },
                { tag: "socials kept from before", builtBefore: true }
            ];
        }
        function test_searchedGroupOpensItsPage(data) {
            // The services' first run after a sign-in loads the user's groups, as in the app.
            ShellApp.startServices();
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            if (data.builtBefore) {
                tap("socials");
                tap("navigate");
            }
            const navigate = shell.screen("navigate");
            const model = navigate.screen.model;
            tryVerify(() => model && model.levelFeatureCount > 0, 10000);
            mouseClick(findChild(navigate, "searchBar"));
            tryCompare(navigate.screen, "searchEngaged", true);
            const query = "Lunch crew";
            for (let i = 0; i < query.length; ++i)
                keyClick(query[i] === " " ? Qt.Key_Space : query[i]);
            compare(model.query, query);
            // The search is debounced on the manual clock.
            harness.advance(0.5);
            tryCompare(model, "searching", false, 5000);
            const rowTitled = function (item) {
                if (!item || !item.visible)
                    return null;
                if (item.objectName === "hitRow" && item.title === query)
                    return item;
                for (let i = 0; i < item.children.length; ++i) {
                    const found = rowTitled(item.children[i]);
                    if (found)
                        return found;
                }
                return null;
            };
            tryVerify(() => rowTitled(navigate) !== null, 5000, "no hit for the group");
            mouseClick(rowTitled(navigate));
            compare(ShellApp.selectedTab, "socials");
            verify(slot("socials").visible);
            const socials = shell.screen("socials");
            tryVerify(() => findChild(socials, "groupDetailPage") !== null, 10000, "the group's page is not open");
            const page = findChild(socials, "groupDetailPage");
            compare(page.groupId, "g-lunch");
            tryCompare(findChild(page, "groupTitle"), "text", query, 5000);
            verify(findChild(page, "startSwiping").visible);
            // The search is over in the navigate tab.
            compare(model.query, "");
            compare(navigate.screen.searchEngaged, false);
        }

        // The invite sheet shares its link through the app's share sheet; it holds none of the
        // socials tab's data (a group picked in the search opens on the tab, above).
        function test_inviteSheetSharesItsLink() {
            const navigate = shell.screen("navigate");
            navigate.screen.showInvite = true;
            tryVerify(() => navigate.screen.inviteURL !== "", 10000, "the invite is made");
            const qr = findChild(navigate, "friendQRSheet");
            verify(qr);
            const share = findChild(qr, "inviteLinkShare");
            verify(share && share.shareSheet);
            verify(!share.shareSheet.open);
            // The sheet opens at half height with the whole invite on it, its button too.
            const sheet = findChild(navigate, "inviteSheet");
            const button = findChild(qr, "shareLinkInstead");
            compare(sheet.detentIndex, 0);
            const buttonBottom = button.mapToItem(sheet.panel, 0, button.height).y;
            verify(buttonBottom <= sheet.panel.height,
                   "the button ends at " + buttonBottom + " on a panel " + sheet.panel.height + " high");
            verify(findChild(qr, "qrCard").width >= 140);
            mouseClick(button);
            verify(share.shareSheet.open);
            compare(share.shareSheet.link, navigate.screen.inviteURL);
            share.shareSheet.close();
            navigate.screen.showInvite = false;
        }

        function test_routeTargetFromTheProfileShowsNavigate() {
            tap("schedule");
            mouseClick(findChild(shell, "profileButton"));
            verify(findChild(shell, "profileSheet").open);
            harness.navigateTo("HG E 02");
            verify(!ShellApp.showProfile);
            verify(!findChild(shell, "profileSheet").open);
            compare(ShellApp.selectedTab, "navigate");
            verify(slot("navigate").visible);
            verify(shell.screen("schedule"), "the schedule screen is kept");
        }
    }
}
