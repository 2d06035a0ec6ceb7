// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: emptyWithButton
        EmptyStateView {
            width: 390
            systemImage: "person.2.slash"
            message: "No friends yet."
            actionTitle: "Invite"
            action: function() {}
        }
    }
    Component {
        id: emptyTitleOnly
        EmptyStateView { width: 390; message: "Nothing here."; actionTitle: "Invite" }
    }
    Component {
        id: emptySleeping
        EmptyStateView { width: 390; message: "Nothing today."; sleeping: true }
    }
    Component { id: cards; SkeletonCardList { width: 350 } }
    Component { id: placeholder; LoadingPlaceholder { width: 350; count: 2 } }
    Component { id: pill; ErrorPill { width: 350 } }
    Component { id: kicker; Kicker {} }
    Component { id: header; SectionHeader { width: 350 } }
    Component { id: dot; LiveDot { size: 10 } }
    Component { id: background; AppBackground { width: 390; height: 844 } }
    Component { id: divider; ThemedDivider { width: 350 } }
    Component { id: reveal; InkReveal { width: 300; height: 400; Rectangle { anchors.fill: parent } } }
    Component { id: blots; InkBlotLoader {} }
    Component { id: seal; WaxSeal { size: 80 } }
    Component { id: lockup; LogoLockup {} }
    Component {
        id: markOnRed
        Rectangle {
            width: 64
            height: 64
            color: "red"
            property alias mark: mark
            LogoMark { id: mark; size: 64 }
        }
    }
    Component {
        id: shapeOnRed
        Rectangle {
            width: 64
            height: 64
            color: "red"
            PinShape { anchors.fill: parent; letters: true; color: "blue" }
        }
    }
    Component { id: confetti; ConfettiView { width: 300; height: 500; duration: 0.3 } }

    TestCase {
        name: "KitStates"
        when: windowShown

        function init() {
            ThemeStore.setMarauder(false);
            SystemPrefs.reduceMotion = false;
        }

        function cleanup() {
            ThemeStore.setMarauder(false);
            SystemPrefs.reduceMotion = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_emptyStateTexts() {
            const view = createTemporaryObject(emptyWithButton, root);
            compare(findChild(view, "message").text, "No friends yet.");
            const button = findChild(view, "actionButton");
            verify(button.visible);
            compare(button.text, "Invite");
            const titleOnly = createTemporaryObject(emptyTitleOnly, root);
            verify(!findChild(titleOnly, "actionButton").visible);
            compare(findChild(titleOnly, "message").text, "Nothing here.");
            // Read on its own: the only button may be absent.
            compare(findChild(titleOnly, "message").Accessible.name, "Nothing here.");
            verify(titleOnly.up); // floating once shown
        }

        function test_emptyStateFollowsReduceMotion() {
            const view = createTemporaryObject(emptyTitleOnly, root);
            verify(view.up);
            SystemPrefs.reduceMotion = true;
            verify(!view.up);
            const floating = findChild(view, "floatingPin");
            compare(floating.lift, 0); // resting low
            SystemPrefs.reduceMotion = false;
            verify(view.up);
        }

        function test_sleepingPinAtRestUnderReduceMotion() {
            SystemPrefs.reduceMotion = true;
            const view = createTemporaryObject(emptySleeping, root);
            const z1 = findChild(view, "snore1");
            verify(z1 !== null);
            fuzzyCompare(z1.progress, 1 / 3 + 0.15, 1e-9);
            compare(z1.opacity, 0.8);
            compare(z1.text, "z");
        }

        function test_skeletonsReadLoading() {
            const list = createTemporaryObject(cards, root, { count: 0 });
            compare(list.Accessible.name, "Loading");
            compare(list.implicitHeight, 0);
            const withCards = createTemporaryObject(cards, root, { count: 2, imageHeight: 0 });
            verify(withCards.implicitHeight > 0);
        }

        function test_loadingPlaceholderByTheme() {
            const view = createTemporaryObject(placeholder, root);
            const caption = findChild(view, "caption");
            verify(!caption.visible);
            ThemeStore.setMarauder(true);
            verify(caption.visible);
            compare(caption.text, "The ink is still drying\u2026");
        }

        function test_errorPillRetryOnlyWithAFunction() {
            const plain = createTemporaryObject(pill, root, { message: "Couldn't load the campus map." });
            verify(!findChild(plain, "retryButton").visible);
            compare(findChild(plain, "message").text, "Couldn't load the campus map.");
            // The failure is read by the screen reader, not only its button.
            compare(findChild(plain, "message").Accessible.name, "Couldn't load the campus map.");
            let retried = 0;
            const withRetry = createTemporaryObject(pill, root, { message: "x", retry: function() { retried += 1; } });
            const button = findChild(withRetry, "retryButton");
            verify(button.visible);
            compare(button.text, "Retry");
            mouseClick(button);
            compare(retried, 1);
        }

        function test_kickerAndHeader() {
            const k = createTemporaryObject(kicker, root, { text: "Today's Menu" });
            compare(findChild(k, "kickerText").text, "TODAY'S MENU");
            const titleOnly = createTemporaryObject(header, root, { title: "Friends", trailing: "All" });
            verify(!findChild(titleOnly, "trailingButton").visible);
            const both = createTemporaryObject(header, root, { title: "Friends", trailing: "All", action: function() {} });
            verify(findChild(both, "trailingButton").visible);
        }

        function test_liveDot() {
            const d = createTemporaryObject(dot, root);
            compare(d.dotColor, AppPalette.success);
            verify(findChild(d, "pulse").visible);
            SystemPrefs.reduceMotion = true;
            verify(!findChild(d, "pulse").visible);
            verify(findChild(d, "ring").visible);
            ThemeStore.setMarauder(true);
            compare(d.dotColor, AppPalette.accent);
        }

        function test_backgroundAndDivider() {
            const bg = createTemporaryObject(background, root);
            const div = createTemporaryObject(divider, root);
            compare(findChild(bg, "grain"), null, "no grain made outside parchment");
            compare(findChild(bg, "vignette"), null);
            verify(findChild(div, "hairline").visible);
            compare(div.implicitHeight, 0.5);
            ThemeStore.setMarauder(true);
            verify(findChild(bg, "grain").visible);
            verify(findChild(bg, "vignette").visible);
            compare(findChild(bg, "grain").width, 390);
            compare(findChild(bg, "grain").speckCount, Math.floor(390 * 844 / 900));
            verify(!findChild(div, "hairline").visible);
            compare(div.implicitHeight, 10);
        }

        function test_inkReveal() {
            const view = createTemporaryObject(reveal, root, { active: true });
            fuzzyCompare(view.maskDiameter, 23, 1e-6); // replay starts at 0.02 when shown
            tryCompare(view, "progress", 1, 3000);
            tryCompare(view, "maskDiameter", 1101, 3000); // the last frame lands on the end exactly
            verify(view.covered); // from the centre the opaque core covers it all: no mask left
            const trigger = view.trigger;
            view.trigger = trigger + 1;
            fuzzyCompare(view.progress, 0.02, 1e-9);
            verify(!view.covered);
            const inactive = createTemporaryObject(reveal, root, { active: false });
            compare(inactive.progress, 1);
            inactive.trigger = 5;
            compare(inactive.progress, 1);
        }

        function test_inkBlots() {
            const loader = createTemporaryObject(blots, root);
            compare(loader.Accessible.name, "Loading");
            const big = findChild(loader, "blot4");
            compare(big.width, 46);
            compare(big.height, 42);
            compare(big.x + big.width / 2, 35 - 4);
            compare(big.y + big.height / 2, 35 - 10);
        }

        function test_waxSealShrinksLongText() {
            const s = createTemporaryObject(seal, root, { text: "A very long inscription indeed" });
            const text = findChild(s, "inscription");
            compare(text.width, 0.56 * 80);
            compare(s.width, 80);
            compare(text.minimumPixelSize, Math.max(1, 8 * AppFonts.textScale));
        }

        function test_brandTexts() {
            const l = createTemporaryObject(lockup, root);
            compare(l.plainText, "VismoQHV");
            const s = createTemporaryObject(seal, root, { text: "QHV" });
            compare(s.Accessible.name, "QHV");
            compare(s.rotation, -12);
        }

        function test_lettersAreHoles() {
            const marked = createTemporaryObject(markOnRed, root);
            compare(marked.mark.Accessible.name, "VismoQHV");
            let image = grabImage(marked);
            verify(Qt.colorEqual(image.pixel(29, 25), "red")); // the H's left stem shows red
            verify(!Qt.colorEqual(image.pixel(40, 44), "red")); // the pin body does not
            verify(!Qt.colorEqual(image.pixel(2, 2), image.pixel(40, 44)));
            const shape = createTemporaryObject(shapeOnRed, root);
            image = grabImage(shape);
            verify(Qt.colorEqual(image.pixel(29, 25), "red"));
            verify(Qt.colorEqual(image.pixel(32, 44), "blue"));
        }

        function test_confettiEnds() {
            const c = createTemporaryObject(confetti, root);
            verify(!c.finished);
            tryCompare(c, "finished", true, 5000);
        }
    }
}
