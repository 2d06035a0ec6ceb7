// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell
import "../../../onboarding/tests/quick"

// From a fresh profile through the onboarding into the tab shell: a profile the server says is
// onboarded goes straight to the shell after sign-in; a failed avatar save still ends the
// onboarding, and the first tab shell tells the user once.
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

    AccessibleFinder {
        id: finder
    }

    TestCase {
        name: "OnboardingJourney"
        when: windowShown

        property var view: null

        function init() {
            signin.failRequests("/", 0, "", 0);
            signin.setAuthMode("password");
            signin.avatarFails = false;
            tryVerify(() => ShellApp.servicesRunning === 0);
            ShellApp.signOut(false);
            ShellApp.selectedTab = "navigate";
        }

        function cleanup() {
            tryVerify(() => ShellApp.servicesRunning === 0);
            signin.avatarFails = false;
            harness.signIn();
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function find(name) {
            return finder.byName(view, name);
        }
        function press(name) {
            const control = find(name);
            verify(control, "shown: " + name);
            mouseClick(control);
        }
        function typeInto(name, text) {
            const field = find(name);
            verify(field, "field: " + name);
            mouseClick(field);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_onboardedProfileGoesToTheShell() {
            signin.setPassword("ada", "pw-ada");
            signin.dropServerKey("u-ada");
            view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "onboarding");
            const runs = ShellApp.servicesRuns;
            press("Get started");
            typeInto("username", "ada");
            typeInto("password", "pw-ada");
            press("Continue");
            tryVerify(() => view.branch === "tabs");
            compare(view.branchItem.objectName, "tabShell");
            compare(ShellApp.servicesRuns, runs + 1);
            compare(ShellApp.headerName, "Ada Lovelace");
            compare(findChild(view, "noticePill").active, false);
        }

        function test_failedAvatarSaveIsToldOnce() {
            signin.giveToken("u-grace");
            signin.setServerOnboarded("u-grace", false);
            view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "onboarding");
            press("Get started");
            press("Continue");
            signin.avatarFails = true;
            press("Done");
            tryVerify(() => view.branch === "tabs");
            const text = "Couldn't save your avatar (Server error 500). You can skip and set it later.";
            const pill = find(text);
            verify(pill, "the notice in the tab shell");
            mouseClick(pill);
            compare(find(text), null, "a tap puts it away");
            // Another tab shell (a theme switch rebuilds it) does not tell it again.
            const again = createTemporaryObject(rootComponent, root);
            compare(again.branch, "tabs");
            compare(finder.byName(again, text), null);
        }
    }
}
