// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

// The sheet that renews an expired portal session, over the tab shell on the real app model
// against the dev server; the portal's page is scripted through the sheet's `receive`.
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
        name: "SSOReauthSheet"
        when: windowShown

        property var view: null

        function init() {
            harness.signIn();
            ShellApp.needsSSOReauth = false;
            view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "tabs");
            ShellApp.needsSSOReauth = true;
        }

        function cleanup() {
            ShellApp.needsSSOReauth = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function sheet() {
            const found = findChild(view, "ssoReauthSheet");
            verify(found, "the re-authentication sheet");
            return found;
        }
        // What the browser reports as the posting document's origin for a page at `url`.
        function originOf(url) {
            return String(url).replace(/^([a-z]+:\/\/[^\/?#]+).*$/, "$1");
        }
        function login() {
            return findChild(sheet(), "ssoLoginSheet");
        }

        function test_failureThenSuccessRenewsInPlace() {
            const page = login();
            verify(!findChild(sheet(), "reauthError").visible);
            page.receive('{"detail":"Your account is locked."}', originOf(page.url), true);
            const pill = findChild(sheet(), "reauthError");
            verify(pill.visible);
            compare(pill.message, "QHV sign-in did not complete. Try again.");
            verify(ShellApp.needsSSOReauth, "the page stays for another attempt");
            const profileRequests = signin.requestCount("/api/me");
            page.receive(signin.portalSession("u-ada", "password", true), originOf(page.url), true);
            tryVerify(() => !ShellApp.needsSSOReauth);
            tryVerify(() => signin.requestCount("/api/me") > profileRequests, 5000, "the services started again");
            compare(view.branch, "tabs");
            verify(signin.hasToken());
            compare(signin.settingValue("qvn.sso.active"), true);
        }

        function test_laterKeepsTheSession() {
            verify(signin.hasToken());
            mouseClick(findChild(sheet(), "reauthLater"));
            verify(!ShellApp.needsSSOReauth);
            verify(signin.hasToken());
            compare(view.branch, "tabs");
            // The next time the portal answers, it asks again; the failure text is gone.
            ShellApp.needsSSOReauth = true;
            verify(!findChild(sheet(), "reauthError").visible);
        }

        function test_logOutEndsAtOnboarding() {
            mouseClick(findChild(sheet(), "reauthLogOut"));
            verify(!ShellApp.needsSSOReauth);
            tryVerify(() => view.branch === "onboarding");
            verify(!signin.hasToken());
            compare(signin.settingValue("qvn.sso.active"), undefined);
        }

        function test_texts() {
            const texts = [];
            const walk = item => {
                if (item.text !== undefined && item.visible)
                    texts.push(String(item.text));
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i]);
            };
            walk(sheet());
            verify(texts.indexOf("Sign in again") >= 0);
            verify(texts.indexOf("Later") >= 0);
            verify(texts.indexOf("Log out") >= 0);
        }
    }
}
