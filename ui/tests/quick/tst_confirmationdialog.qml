// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    // The owner's state, as a screen model would hold it.
    property bool wanted: false

    ConfirmationDialog {
        id: dialog
        open: root.wanted
        transitionMs: 0
        title: "Add Emmy Noether as a friend?"
        message: "@emmy sent you this invite."
        confirmText: "Add friend"
        onConfirmed: root.wanted = false
        onCancelled: root.wanted = false
    }

    SignalSpy {
        id: confirmations
        target: dialog
        signalName: "confirmed"
    }
    SignalSpy {
        id: cancellations
        target: dialog
        signalName: "cancelled"
    }

    TestCase {
        name: "ConfirmationDialog"
        when: windowShown

        function init() {
            dialog.confirmEnabled = true;
            root.wanted = true;
            confirmations.clear();
            cancellations.clear();
        }

        function cleanup() {
            root.wanted = false;
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_showsTheQuestionAtTheHeightOfItsContent() {
            compare(findChild(dialog, "confirmationTitle").text, "Add Emmy Noether as a friend?");
            compare(findChild(dialog, "confirmationMessage").text, "@emmy sent you this invite.");
            compare(findChild(dialog, "confirmButton").text, "Add friend");
            compare(findChild(dialog, "cancelButton").text, "Cancel");
            const content = findChild(dialog, "confirmationContent");
            verify(dialog.panel.height < root.height / 2, "a short question takes a short sheet");
            verify(dialog.panel.height >= content.y + content.height, "the buttons fit");
        }

        // Only the confirming button confirms; every other way out cancels.
        function test_answers_data() {
            return [
                { tag: "confirm button", how: "confirm", confirmed: 1, cancelled: 0 },
                { tag: "cancel button", how: "cancel", confirmed: 0, cancelled: 1 },
                { tag: "backdrop", how: "backdrop", confirmed: 0, cancelled: 1 },
                { tag: "escape", how: "escape", confirmed: 0, cancelled: 1 }
            ];
        }
        function test_answers(data) {
            if (data.how === "confirm")
                mouseClick(findChild(dialog, "confirmButton"));
            else if (data.how === "cancel")
                mouseClick(findChild(dialog, "cancelButton"));
            else if (data.how === "backdrop")
                mouseClick(findChild(dialog, "backdrop"), root.width / 2, 5);
            else
                keyClick(Qt.Key_Escape);
            compare(confirmations.count, data.confirmed);
            compare(cancellations.count, data.cancelled);
            verify(!dialog.open);
        }

        function test_disabledConfirmLeavesOnlyCancelling() {
            dialog.confirmEnabled = false;
            mouseClick(findChild(dialog, "confirmButton"));
            compare(confirmations.count, 0);
            verify(dialog.open);
            mouseClick(findChild(dialog, "cancelButton"));
            compare(cancellations.count, 1);
        }
    }
}
