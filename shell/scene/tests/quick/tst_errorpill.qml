// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

// First of the scene's test files (they share one app): no request of an earlier test is
// still under way that could reload friends and groups behind the test's back.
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
        name: "ErrorPill"
        when: windowShown

        property var shell: null

        function init() {
            harness.signIn();
            ShellApp.selectedTab = "navigate";
            shell = createTemporaryObject(shellComponent, root);
        }

        function cleanup() {
            harness.failFriends(false);
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function tap(tab) {
            mouseClick(findChild(shell, "tab-" + tab));
        }

        function test_onSocialsOnlyWithRetry() {
            harness.failFriends(true);
            ShellApp.refreshSocial();
            tryVerify(() => ShellApp.socialError !== "", 10000, "the friends list fails");
            verify(ShellApp.socialError.indexOf("500") < 0, "a sentence, not a status: " + ShellApp.socialError);
            const pill = findChild(shell, "errorPill");
            verify(!pill.active, "not on the navigate tab");
            tap("socials");
            verify(pill.active);
            compare(findChild(pill.item, "message").text, ShellApp.socialError);
            compare(pill.y, 60);
            tap("schedule");
            verify(!pill.active, "hidden on another tab");
            verify(ShellApp.socialError !== "", "but not cleared");
            tap("socials");
            harness.failFriends(false);
            mouseClick(findChild(pill.item, "retryButton"));
            tryCompare(ShellApp, "socialError", "", 10000);
            verify(!pill.active);
        }
    }
}
