// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Onboarding

// The onboarding screen on the real model against the dev server: the welcome step per sign-in
// mode with and without a session, the sign-in form, "Signing in…", Back, the choices, the
// avatar and the sharing-key question. Controls are found by their accessible names.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        OnboardingView {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: noticeSpy
        signalName: "avatarNotice"
    }

    AccessibleFinder {
        id: finder
    }

    TestCase {
        name: "OnboardingView"
        when: windowShown

        property var view: null

        function init() {
            signin.failRequests("/", 0, "", 0);
            signin.setAuthMode("password");
            signin.signOut();
            signin.avatarFails = false;
            harness.clear();
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function find(name) {
            return finder.byName(view, name);
        }
        function press(name) {
            const control = find(name);
            verify(control, "shown: " + name);
            verify(control.enabled, "enabled: " + name);
            mouseClick(control);
        }
        function primary() {
            return findChild(view, "primary");
        }
        function open() {
            view = createTemporaryObject(viewComponent, root);
            noticeSpy.target = view;
            noticeSpy.clear();
            return view;
        }
        function typeInto(name, text) {
            const field = find(name);
            verify(field, "field: " + name);
            mouseClick(field);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
            return field;
        }
        function clearField(name) {
            const field = find(name);
            mouseClick(field);
            field.selectAll();
            keyClick(Qt.Key_Backspace);
            compare(field.text, "");
        }
        function signInAs(username, password) {
            press("Get started");
            typeInto("username", username);
            typeInto("password", password);
            press("Continue");
        }

        function test_welcomePerMode_data() {
            return [
                { tag: "password", mode: "password", token: false, label: "Get started", portalButton: false, next: 2 },
                { tag: "both", mode: "both", token: false, label: "Get started", portalButton: true, next: 2 },
                { tag: "portal only", mode: "portal", token: false, label: "Sign in with your QHV account", portalButton: false, next: 1 },
                { tag: "broken answer", mode: "broken", token: false, label: "Get started", portalButton: false, next: 2 },
                { tag: "password, session held", mode: "password", token: true, label: "Get started", portalButton: false, next: 3 },
                { tag: "portal only, session held", mode: "portal", token: true, label: "Sign in with your QHV account", portalButton: false, next: 3 },
            ];
        }
        function test_welcomePerMode(data) {
            signin.setAuthMode(data.mode);
            if (data.token)
                signin.giveToken("u-grace");
            open();
            // Before the server answers: the first step, no way back, no portal button.
            verify(find("Step 1 of 4"));
            verify(findChild(view, "capsule0").lit);
            verify(!findChild(view, "capsule1").lit);
            compare(find("Back"), null);
            compare(primary().text, "Get started");
            tryVerify(() => primary().text === data.label && (find("Sign in with your QHV account") !== null) === (data.portalButton || data.mode === "portal"));
            compare(findChild(view, "portalButton").visible, data.portalButton);

            mouseClick(primary());
            verify(find("Step " + data.next + " of 4"), "step " + data.next);
            compare(find("Back") !== null, data.next === 2);
            compare(findChild(view, "portalSheet").open, data.next === 1);
            if (data.next === 1)
                verify(find("QHV sign-in"), "the portal's sheet");
            if (data.next === 2) {
                verify(find("username"));
                compare(primary().text, "Continue");
                verify(!primary().enabled, "an empty form cannot be sent");
            }
            if (data.next === 3)
                verify(find("Share my location with friends"));
        }

        function test_formRulesAndBack() {
            open();
            press("Get started");
            const name = typeInto("username", "Ada.L! ");
            compare(name.text, "ada.l");
            typeInto("password", "x");
            verify(primary().enabled);
            clearField("username");
            typeInto("username", "a");
            verify(!primary().enabled, "one character is too short");
            // A wrong password: the message shows, both fields keep what was typed.
            typeInto("username", "da");
            press("Continue");
            tryVerify(() => find("Wrong username or password.") !== null);
            compare(find("username").text, "ada");
            compare(find("password").text, "x");
            compare(harness.log(), ["notify error"]);
            press("Back");
            verify(find("Step 1 of 4"));
            compare(find("Wrong username or password."), null, "Back clears the message");
            compare(find("Back"), null);
        }

        function test_signingInThenChoices() {
            signin.setPassword("grace", "pw-grace");
            signin.dropServerKey("u-grace");
            open();
            signInAs("grace", "pw-grace");
            // The derivation runs off the GUI thread: the button says so meanwhile.
            compare(primary().text, "Signing in\u2026");
            verify(!primary().enabled);
            verify(findChild(primary(), "spinner").visible);
            tryVerify(() => find("Step 3 of 4") !== null);
            verify(!findChild(primary(), "spinner").visible);
            compare(primary().text, "Continue");
            compare(find("Back"), null, "no way back after signing in");
            compare(harness.log(), ["notify success"]);
            verify(!signin.isOnboarded());
            verify(signin.serverKeyBlob("u-grace") !== "", "a first key made without asking");
        }

        function test_returnKeySignsIn() {
            signin.setPassword("grace", "pw-grace");
            open();
            press("Get started");
            typeInto("username", "grace");
            typeInto("password", "wrong");
            keyClick(Qt.Key_Return);
            tryVerify(() => find("Wrong username or password.") !== null);
            clearField("password");
            typeInto("password", "pw-grace");
            keyClick(Qt.Key_Return);
            compare(find("Wrong username or password."), null, "the return key clears the message");
            tryVerify(() => find("Step 3 of 4") !== null);
        }

        function test_onboardedProfileEndsTheOnboarding() {
            signin.setPassword("ada", "pw-ada");
            signin.dropServerKey("u-ada");
            open();
            signInAs("ada", "pw-ada");
            tryVerify(() => signin.isOnboarded());
            verify(!find("Step 3 of 4"), "no choices for an onboarded profile");
        }

        function test_choices_data() {
            return [
                { tag: "as they come", share: false, notifications: true, requests: 1 },
                { tag: "share on, notifications off", share: true, notifications: false, requests: 0 },
            ];
        }
        function test_choices(data) {
            signin.giveToken("u-grace");
            open();
            press("Get started");
            const share = find("Share my location with friends");
            const notify = find("Notifications");
            verify(!share.checked, "sharing starts off");
            verify(notify.checked, "notifications start on");
            if (data.share)
                mouseClick(share);
            if (!data.notifications)
                mouseClick(notify);
            compare(share.checked, data.share);
            compare(notify.checked, data.notifications);
            const requests = signin.notificationRequests;
            signin.notificationsEnabled = !data.notifications;
            press("Continue");
            verify(find("Step 4 of 4"));
            verify(find("Your avatar"));
            compare(primary().text, "Done");
            compare(String(signin.settingValue("qvn.vismo.enabled")), String(data.share));
            compare(signin.notificationsEnabled, data.notifications);
            compare(signin.notificationRequests - requests, data.requests);
        }

        function test_avatar_data() {
            return [
                { tag: "no photo", fault: 0, fails: false, haptic: "notify success" },
                { tag: "answer without an id", fault: 200, fails: false, haptic: "notify success" },
                { tag: "failure", fault: 0, fails: true, haptic: "notify error" },
            ];
        }
        function test_avatar(data) {
            signin.giveToken("u-grace");
            signin.setServerOnboarded("u-grace", false);
            signin.removeServerProfileField("u-grace", "avatar");
            signin.loadMe();
            open();
            press("Get started");
            press("Continue");
            verify(findChild(view, "avatarEditor").visible);
            harness.clear();
            signin.avatarFails = data.fails;
            if (data.fault)
                signin.failRequests("/api/me", data.fault, "{\"id\":\"\",\"username\":\"\"}", 1);
            press("Done");
            tryVerify(() => signin.isOnboarded());
            compare(harness.log(), [data.haptic]);
            compare(signin.meUsername(), "grace", "the profile kept");
            const profile = signin.serverProfile("u-grace");
            compare(profile.onboarded === true, data.fault === 0 && !data.fails);
            // The editor opens on a drawn figure: that is what a saved step stores.
            compare(profile.avatar ? profile.avatar.kind : "none", profile.onboarded === true ? "builder" : "none");
            compare(noticeSpy.count, data.fails ? 1 : 0);
            if (data.fails)
                compare(noticeSpy.signalArguments[0][0],
                        "Couldn't save your avatar (Server error 500). You can skip and set it later.");
        }

        // A photo picked on the step is uploaded before the profile update that ends the
        // onboarding.
        function test_avatarWithAPickedPhoto() {
            signin.giveToken("u-grace");
            signin.setServerOnboarded("u-grace", false);
            signin.removeServerProfileField("u-grace", "avatar");
            signin.loadMe();
            open();
            press("Get started");
            press("Continue");
            const editor = findChild(view, "avatarEditor");
            tryVerify(() => editor.visible);
            findChild(view, "avatarMode").activated("photo");
            signin.queuePhoto();
            mouseClick(findChild(view, "pickPhoto"));
            tryVerify(() => editor.editor.hasPhotoImage && !editor.editor.isLoadingPhoto, 10000, "the pick is read");
            harness.clear();
            const profileRequests = signin.requestCount("/api/me");
            signin.hold("/api/me/photo");
            press("Done");
            tryVerify(() => signin.heldCount() === 1, 10000, "the upload is sent");
            compare(signin.requestCount("/api/me"), profileRequests, "the profile update waits for the upload");
            verify(!signin.isOnboarded());
            signin.releaseHeld();
            tryVerify(() => signin.isOnboarded(), 10000);
            const profile = signin.serverProfile("u-grace");
            verify(String(profile.photo_url).startsWith("/api/users/u-grace/photo/"), profile.photo_url);
            compare(profile.onboarded, true);
            compare(harness.log(), ["notify success"]);
            signin.removeServerProfileField("u-grace", "photo_url");
        }

        function test_replaceQuestion_data() {
            return [{ tag: "Keep my old key", replaced: false }, { tag: "Replace my key", replaced: true }];
        }
        function test_replaceQuestion(data) {
            signin.setPassword("grace", "pw-grace");
            signin.dropServerKey("u-grace");
            signin.setUpKeyElsewhere("u-grace", "a passphrase");
            const before = signin.serverKeyBlob("u-grace");
            open();
            signInAs("grace", "pw-grace");
            tryVerify(() => find("Replace your sharing key?") !== null);
            const sheet = findChild(view, "replaceKeySheet");
            verify(sheet.open);
            // It must be answered: neither Escape nor the backdrop closes it.
            keyClick(Qt.Key_Escape);
            mouseClick(findChild(sheet, "backdrop"), 10, 10);
            verify(sheet.open);
            verify(find("Step 2 of 4"));
            press(data.tag);
            tryVerify(() => find("Step 3 of 4") !== null);
            verify(!sheet.open);
            compare(signin.serverKeyBlob("u-grace") !== before, data.replaced);
        }

        function test_portalSheetCancels() {
            signin.setAuthMode("both");
            open();
            tryVerify(() => find("Sign in with your QHV account") !== null);
            press("Sign in with your QHV account");
            verify(find("QHV sign-in"));
            verify(String(findChild(view, "ssoLoginSheet").url).endsWith("/auth/session?client=ios"));
            press("Cancel");
            verify(!findChild(view, "portalSheet").open);
            verify(find("Step 1 of 4"));
            compare(primary().text, "Get started");
        }

        // The portal's page, as the browser hands its messages over: from the top frame on the
        // API's origin unless `from` says otherwise.
        function openPortalSheet(mode) {
            signin.setAuthMode(mode);
            open();
            const label = "Sign in with your QHV account";
            tryVerify(() => find(label) !== null);
            press(label);
            const sheet = findChild(view, "ssoLoginSheet");
            verify(findChild(view, "portalSheet").open);
            return sheet;
        }

        // What the browser reports as the posting document's origin for a page at `url`.
        function originOf(url) {
            return String(url).replace(/^([a-z]+:\/\/[^\/?#]+).*$/, "$1");
        }

        function test_portalSession_data() {
            return [
                { tag: "both, key under the password", mode: "both", user: "u-grace", e2e: "password", key: true, onboarded: false, unlock: true },
                { tag: "portal only, key under a passphrase", mode: "portal", user: "u-grace", e2e: "passphrase", key: true, onboarded: false, unlock: true },
                { tag: "both, no key yet", mode: "both", user: "u-grace", e2e: "device", key: false, onboarded: false, unlock: true },
                { tag: "both, key needs no secret", mode: "both", user: "u-grace", e2e: "device", key: true, onboarded: false, unlock: false },
                { tag: "portal only, onboarded", mode: "portal", user: "u-grace", e2e: "device", key: true, onboarded: true, unlock: false },
            ];
        }
        function test_portalSession(data) {
            signin.setServerOnboarded(data.user, data.onboarded);
            const sheet = openPortalSheet(data.mode);
            sheet.receive(signin.portalSession(data.user, data.e2e, data.key), originOf(sheet.url), true);
            tryVerify(() => !findChild(view, "portalSheet").open);
            tryVerify(() => signin.hasToken());
            if (data.unlock) {
                tryVerify(() => findChild(view, "unlockSheet") !== null);
                const unlockSheet = findChild(view, "unlockSheet");
                verify(unlockSheet.open);
                verify(findChild(unlockSheet, "unlockView"), "the unlock screen for the session");
                // It cannot be swiped or escaped away; "Not now" ends it and the profile follows.
                keyClick(Qt.Key_Escape);
                verify(findChild(view, "unlockSheet"));
                press("Not now");
                tryVerify(() => findChild(view, "unlockSheet") === null);
            } else {
                compare(findChild(view, "unlockSheet"), null);
            }
            if (data.onboarded)
                tryVerify(() => signin.isOnboarded());
            else
                tryVerify(() => find("Step 3 of 4") !== null);
            compare(signin.settingValue("qvn.sso.active"), true);
            // Later tests sign in as this user from the start.
            signin.setServerOnboarded(data.user, false);
        }

        function test_portalFailureTexts_data() {
            return [
                { tag: "page's own text", body: '{"detail":"Your account is not enabled for the app."}', text: "Your account is not enabled for the app." },
                { tag: "no text", body: '{"user_id":"u-grace"}', text: "QHV sign-in did not complete. Try again." },
                { tag: "the decoder's default", body: '{"detail":"Sign-in failed"}', text: "QHV sign-in did not complete. Try again." },
            ];
        }
        function test_portalFailureTexts(data) {
            const sheet = openPortalSheet("both");
            sheet.receive(data.body, originOf(sheet.url), true);
            tryVerify(() => !findChild(view, "portalSheet").open);
            verify(find(data.text), "the error pill says: " + data.text);
            verify(!signin.hasToken());
            verify(find("Step 1 of 4"));
        }

        function test_portalMessagesFromElsewhereAreIgnored_data() {
            return [
                { tag: "framed page of the API's origin", provider: false, top: false },
                { tag: "the provider's page", provider: true, top: true },
            ];
        }
        function test_portalMessagesFromElsewhereAreIgnored(data) {
            const sheet = openPortalSheet("both");
            const page = originOf(sheet.url);
            const from = data.provider ? page.replace(/:(\d+)$/, ":1") : page;
            sheet.receive(signin.portalSession("u-grace", "device", true), from, data.top);
            sheet.receive('{"detail":"forged failure"}', from, data.top);
            verify(findChild(view, "portalSheet").open);
            verify(!signin.hasToken());
            verify(!find("forged failure"));
        }
    }
}
