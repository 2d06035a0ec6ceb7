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
        id: rootComponent
        RootView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "OfflineStart"
        when: windowShown

        property bool serverStopped: false

        function init() {
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            harness.signIn();
            ShellApp.selectedTab = "navigate";
            ShellApp.showProfile = false;
        }

        function cleanup() {
            if (serverStopped)
                harness.startServer();
            serverStopped = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function campusLoaded(view) {
            const navigate = view.branchItem ? view.branchItem.screen("navigate") : null;
            return navigate !== null && navigate.screen.model !== null && navigate.screen.model.levelFeatureCount > 0;
        }

        // Samples of the map area that differ from its first one: a drawn campus and base map
        // set buildings, roads and green apart from the ground.
        function drawnMapSamples(view) {
            const image = grabImage(view);
            const first = image.pixel(20, 300);
            let differing = 0;
            for (let y = 300; y < 700; y += 5)
                for (let x = 10; x < 380; x += 5)
                    if (!Qt.colorEqual(image.pixel(x, y), first))
                        ++differing;
            return differing;
        }

        function test_opensOnSavedDataWhileTheServerIsDown() {
            // An earlier run, with the server up, saved the profile, the campus and the base map.
            let view = createTemporaryObject(rootComponent, root);
            tryVerify(function () { return campusLoaded(view); }, 10000);
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            const name = ShellApp.headerName;
            verify(name !== "");
            compare(ShellApp.offlineNotice, "");
            view.destroy();

            // This start finds the server down: the window opens with the signed-in tabs on what
            // was saved, and says that it is offline.
            harness.stopServer();
            serverStopped = true;
            view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "tabs");
            tryCompare(ShellApp, "servicesRunning", 0, 20000);
            verify(ShellApp.isOnboarded, "the stored session is kept");
            verify(ShellApp.offlineNotice !== "");
            const notice = findChild(view, "offlineNotice");
            verify(notice && notice.item);
            compare(notice.item.message, ShellApp.offlineNotice);
            compare(notice.item.Accessible.role, Accessible.AlertMessage);
            compare(ShellApp.headerName, name);
            tryVerify(function () { return campusLoaded(view); }, 10000);
            const canvas = findChild(view, "mapCanvas");
            verify(canvas);
            canvas.flush();
            waitForRendering(view);
            verify(drawnMapSamples(view) > 60, "the saved map is drawn");

            // The server comes back: the next check on the back-off uses the session.
            const checks = harness.requests("/api/me");
            verify(harness.startServer());
            serverStopped = false;
            harness.advance(5);
            tryCompare(ShellApp, "offlineNotice", "", 10000);
            verify(!notice.active);
            verify(harness.requests("/api/me") > checks);
            compare(ShellApp.headerName, name);
        }
    }
}
