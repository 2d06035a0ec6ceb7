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

    // The window's content as the window holds it: rebuilt by the themed root.
    Component {
        id: themedComponent
        ThemedRoot {
            anchors.fill: parent
            content: Component {
                AppScene {}
            }
        }
    }

    TestCase {
        name: "RootView"
        when: windowShown

        function init() {
            // The theme is kept in the settings, also from an earlier run that failed midway.
            ThemeStore.setMarauder(false);
            harness.signIn();
            ShellApp.selectedTab = "navigate";
            ShellApp.showProfile = false;
            ShellApp.needsSSOReauth = false;
        }

        function cleanup() {
            ThemeStore.setMarauder(false);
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
            const list = findChild(view, "profileList");
            tryVerify(() => list.contentHeight > list.height);
            list.contentY = list.contentHeight - list.height; // log-out is the last row
            const logOut = findChild(view, "logOut");
            verify(logOut);
            mouseClick(logOut);
            // Nothing happens before the question is answered.
            verify(ShellApp.isOnboarded);
            const dialog = findChild(view, "logOutDialog");
            tryVerify(() => dialog.open);
            const confirm = findChild(dialog, "confirmButton");
            tryVerify(() => confirm.visible && confirm.width > 0);
            mouseClick(confirm);
            verify(!ShellApp.showProfile);
            verify(!ShellApp.isOnboarded);
            compare(view.branch, "onboarding");
            compare(view.branchItem.objectName, "onboarding");
            // Signing in again brings a new tab shell with a run of its own.
            harness.signIn();
            compare(view.branch, "tabs");
            compare(ShellApp.servicesRuns, runs + 2);
        }

        // The tab shell under `themed` once its launch gate has built it (one other than `before`).
        function builtShell(themed, before) {
            let shell = null;
            tryVerify(function () {
                const gate = findChild(themed, "launchGate");
                shell = gate && gate.contentReady ? findChild(gate, "tabShell") : null;
                return shell !== null && shell !== before;
            });
            return shell;
        }

        function test_parchmentFlipRebuildsTheShell() {
            const themed = createTemporaryObject(themedComponent, root);
            // The launch gate builds the root view behind the splash, after the scene.
            const shellBefore = builtShell(themed, null);
            const runs = ShellApp.servicesRuns;
            ShellApp.selectedTab = "socials";
            verify(shellBefore.screen("socials"));
            ThemeStore.setMarauder(true);
            const shellAfter = builtShell(themed, shellBefore);
            compare(ShellApp.servicesRuns, runs + 1, "the new shell starts its own run");
            compare(ShellApp.selectedTab, "socials", "the model keeps its state");
            // The selected tab is built again, the one left is not.
            verify(shellAfter.screen("socials"));
            compare(shellAfter.screen("schedule"), null);
            verify(findChild(shellAfter, "quill").visible, "the parchment tab bar draws the quill");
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
