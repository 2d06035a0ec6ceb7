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
        name: "RootView"
        when: windowShown

        function init() {
            harness.signIn();
            ShellApp.selectedTab = "navigate";
            ShellApp.showProfile = false;
            ShellApp.needsSSOReauth = false;
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_onboardedShowsTheTabShellAndStartsServicesOnce() {
            const runs = ShellApp.servicesRuns;
            const view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "tabs");
            compare(view.branchItem.objectName, "tabShell");
            compare(ShellApp.servicesRuns, runs + 1);
            // Tab changes and the profile sheet do not start another run.
            ShellApp.selectedTab = "socials";
            ShellApp.showProfile = true;
            ShellApp.showProfile = false;
            compare(ShellApp.servicesRuns, runs + 1);
        }

        function test_logOutFromTheProfileLeadsToOnboarding() {
            const runs = ShellApp.servicesRuns;
            const view = createTemporaryObject(rootComponent, root);
            ShellApp.showProfile = true;
            const logOut = findChild(view, "logOut");
            verify(logOut);
            mouseClick(logOut);
            verify(!ShellApp.isOnboarded);
            compare(view.branch, "onboarding");
            compare(view.branchItem.objectName, "onboarding");
            // Signing in again brings a new tab shell with a run of its own.
            harness.signIn();
            compare(view.branch, "tabs");
            compare(ShellApp.servicesRuns, runs + 2);
        }

        function test_reauthSheetOverBothBranches_data() {
            return [{ tag: "tab shell", onboarded: true }, { tag: "onboarding", onboarded: false }];
        }
        function test_reauthSheetOverBothBranches(data) {
            const view = createTemporaryObject(rootComponent, root);
            if (!data.onboarded)
                ShellApp.signOut(false);
            compare(view.branch, data.onboarded ? "tabs" : "onboarding");
            const sheet = findChild(view, "reauthSheet");
            verify(!sheet.open);
            ShellApp.needsSSOReauth = true;
            verify(sheet.open);
            // The user cannot swipe it away or escape it.
            keyClick(Qt.Key_Escape);
            verify(ShellApp.needsSSOReauth);
            verify(sheet.open);
            ShellApp.needsSSOReauth = false;
            verify(!sheet.open);
        }
    }
}
