// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Onboarding

// The sharing-key unlock screen on its real model against the dev server: its texts per
// session, the new passphrase's length and repetition, a wrong secret, the replace toggle, and
// "Not now" while a submission runs, which ends the screen once.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: unlockComponent
        SSOPassphraseView {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: doneSpy
        signalName: "done"
    }

    AccessibleFinder {
        id: finder
    }

    TestCase {
        id: testCase
        name: "UnlockView"
        when: windowShown

        property var view: null
        property var model: null

        function init() {
            signin.failRequests("/", 0, "", 0);
            signin.giveToken("u-grace");
        }

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function open(hasAccountKey, e2e) {
            // Owned by the test case, so each model outlives its view.
            model = OnboardingScreens.unlock({ userId: "u-grace", username: "grace",
                                               hasAccountKey: hasAccountKey, e2e: e2e }, testCase);
            view = createTemporaryObject(unlockComponent, root, { model: model });
            doneSpy.target = model;
            doneSpy.clear();
        }
        function find(name) {
            return finder.byName(view, name);
        }
        function typeInto(name, text) {
            const field = find(name);
            verify(field, "field: " + name);
            mouseClick(field);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }
        function main() {
            return findChild(view, "unlockMain");
        }

        function test_texts_data() {
            return [
                { tag: "password, key held", key: true, e2e: "password", title: "Unlock location sharing",
                  text: "Enter your VismoQHV password. It unlocks the key that encrypts your location for friends; it never leaves this phone.",
                  field: "Password", button: "Unlock", toggle: false, repeat: false },
                { tag: "passphrase, key held", key: true, e2e: "passphrase", title: "Unlock location sharing",
                  text: "Enter your Vismo passphrase to read your friends' locations on this phone.",
                  field: "Passphrase", button: "Unlock", toggle: true, repeat: false },
                { tag: "passphrase, no key", key: false, e2e: "passphrase", title: "Protect your location sharing",
                  text: "Choose a Vismo passphrase. It encrypts your location end to end, so not even our server can read it. You need it again on a new device.",
                  field: "Passphrase", button: "Create", toggle: false, repeat: true },
                { tag: "password, no key", key: false, e2e: "password", title: "Protect your location sharing",
                  text: "Enter your VismoQHV password. It unlocks the key that encrypts your location for friends; it never leaves this phone.",
                  field: "Password", button: "Create", toggle: false, repeat: true },
                { tag: "another word is a passphrase", key: true, e2e: "pin", title: "Unlock location sharing",
                  text: "Enter your Vismo passphrase to read your friends' locations on this phone.",
                  field: "Passphrase", button: "Unlock", toggle: true, repeat: false },
            ];
        }
        function test_texts(data) {
            open(data.key, data.e2e);
            verify(find(data.title), "title");
            verify(find(data.field), "entry");
            compare(find("Repeat passphrase") !== null, data.repeat);
            compare(main().text, data.button);
            verify(!main().enabled, "nothing typed yet");
            compare(find("Forgot the passphrase? Start over with a new key") !== null, data.toggle);
            verify(find("Not now"));
            compare(findChild(view, "explanation").text, data.text);
        }

        function test_newPassphraseRules() {
            open(false, "passphrase");
            typeInto("Passphrase", "1234567");
            typeInto("Repeat passphrase", "1234567");
            verify(!main().enabled, "7 characters are too few");
            typeInto("Passphrase", "8");
            verify(!main().enabled, "the repetition differs");
            typeInto("Repeat passphrase", "8");
            verify(main().enabled, "8 characters, repeated");
            typeInto("Repeat passphrase", "9");
            verify(!main().enabled, "a mismatch again");
        }

        function test_wrongSecretAndReplaceToggle() {
            signin.dropServerKey("u-grace");
            signin.setUpKeyElsewhere("u-grace", "the right one");
            open(true, "passphrase");
            typeInto("Passphrase", "w");
            verify(main().enabled, "one character unlocks");
            mouseClick(main());
            verify(!main().enabled, "busy");
            tryVerify(() => find("That passphrase does not unlock your key.") !== null);
            compare(model.pass, "w", "the entry stays");
            compare(doneSpy.count, 0);
            mouseClick(find("Forgot the passphrase? Start over with a new key"));
            compare(main().text, "Replace my key");
            verify(find("Cancel: keep my old key"));
            verify(find("That passphrase does not unlock your key."), "the message stays");
            mouseClick(find("Cancel: keep my old key"));
            compare(main().text, "Unlock");
        }

        function test_notNowDuringSubmissionEndsOnce() {
            signin.dropServerKey("u-grace");
            open(false, "passphrase");
            typeInto("Passphrase", "a new passphrase");
            typeInto("Repeat passphrase", "a new passphrase");
            mouseClick(main());
            verify(model.busy);
            const notNow = find("Not now");
            verify(notNow.enabled, "Not now stays active");
            mouseClick(notNow);
            compare(doneSpy.count, 1);
            tryVerify(() => !model.busy);
            compare(doneSpy.count, 1, "the submission's success ends nothing again");
            verify(signin.serverKeyBlob("u-grace") !== "", "the key it made is kept");
        }
    }
}
