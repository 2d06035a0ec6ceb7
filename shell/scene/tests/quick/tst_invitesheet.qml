// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Shell

// An invite link over the tab shell, on the real app model against the dev server: the sheet
// names the inviter, and only its confirming button makes the friends.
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
        name: "InviteSheet"
        when: windowShown

        property var view: null

        function init() {
            harness.signIn();
            ShellApp.needsSSOReauth = false;
            invites.unfriend("u-ada", "u-emmy");
            invites.addInvite("EMMY2345", "u-emmy");
            view = createTemporaryObject(rootComponent, root);
            compare(view.branch, "tabs");
            // The tab shell's start of the services reloads friends and groups too; the tests
            // count requests only once it is over.
            tryVerify(() => ShellApp.servicesRunning === 0, 10000, "the services started");
        }

        function cleanup() {
            ShellApp.invite.cancel();
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function sheet() {
            return findChild(view, "inviteSheet");
        }

        // Opens the invite link and waits until the sheet names the inviter.
        function openInvite() {
            invites.openLink("quorvane://invite?code=EMMY2345");
            verify(sheet().open);
            tryVerify(() => ShellApp.invite.canConfirm, 10000, "the inviter is looked up");
            compare(findChild(sheet(), "confirmationTitle").text, "Add Emmy Noether as a friend?");
            compare(findChild(sheet(), "confirmButton").text, "Add friend");
        }

        function test_confirmMakesFriends() {
            openInvite();
            const accepted = harness.requests("/api/friends/accept");
            mouseClick(findChild(sheet(), "confirmButton"));
            verify(!sheet().open);
            tryVerify(() => invites.serverFriends("u-ada", "u-emmy"), 10000);
            compare(harness.requests("/api/friends/accept"), accepted + 1);
        }

        function test_cancelSendsNothing_data() {
            return [
                { tag: "cancel button", how: "button" },
                { tag: "backdrop", how: "backdrop" }
            ];
        }
        function test_cancelSendsNothing(data) {
            openInvite();
            const accepted = harness.requests("/api/friends/accept");
            if (data.how === "button")
                mouseClick(findChild(sheet(), "cancelButton"));
            else
                mouseClick(findChild(sheet(), "backdrop"), root.width / 2, 5);
            verify(!sheet().open);
            verify(!ShellApp.invite.asking);
            // Anything the answer could have sent has come back.
            tryVerify(() => invites.requestsInFlight() === 0, 10000);
            compare(harness.requests("/api/friends/accept"), accepted);
            verify(!invites.serverFriends("u-ada", "u-emmy"));
        }

        function test_linkFromElsewhereShowsNothing() {
            invites.openLink("https://evil.example/invite?code=EMMY2345");
            verify(!sheet().open);
            verify(!ShellApp.invite.asking);
        }
    }
}
