// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

// A pill is as wide as its one line of text; given less width it wraps at words onto two
// lines, then ends in an ellipsis, the full text staying its accessible name.
Item {
    id: root
    width: 390
    height: 844

    StatusPill {
        id: pill
        kind: StatusPill.Amber
        systemImage: "camera.viewfinder"
    }

    TestCase {
        name: "StatusPill"
        when: windowShown

        readonly property string longText: "Confirm a stop and walk a few steps: the path then appears on the floor"

        function label() {
            return findChild(pill, "statusPillText");
        }

        function init() {
            pill.text = "Camera tracking ✓";
            pill.width = Qt.binding(() => pill.implicitWidth);
        }

        function test_widthRule_data() {
            return [
                { tag: "short text, its own width", text: "Open", width: -1, lines: 1, truncated: false },
                { tag: "long text, room for it", text: longText, width: -1, lines: 1, truncated: false },
                { tag: "long text, half the width", text: longText, width: 300, lines: 2, truncated: false },
                { tag: "long text, too narrow for two lines", text: longText, width: 140, lines: 2, truncated: true },
            ];
        }
        function test_widthRule(data) {
            pill.text = data.text;
            if (data.width > 0)
                pill.width = data.width;
            waitForRendering(pill);
            const text = label();
            verify(text !== null);
            compare(text.lineCount, data.lines);
            compare(text.truncated, data.truncated);
            compare(pill.wrapped, data.lines > 1);
            verify(text.x + text.width <= pill.width - 9 + 0.5, "the text stays inside the padding");
            verify(text.y + text.height <= pill.height, "the pill grows with its lines");
            compare(pill.Accessible.name, data.text);
            if (data.lines > 1) {
                verify(pill.radius < pill.height / 2, "two lines sit in a rounded box, not a capsule");
            } else {
                compare(pill.radius, pill.height / 2);
            }
        }

        function test_oneLineHeightKeptForNarrowShortText() {
            pill.text = "Busy";
            const oneLine = pill.implicitHeight;
            pill.text = longText;
            pill.width = 300;
            waitForRendering(pill);
            verify(pill.height > 1.5 * oneLine);
            pill.width = Qt.binding(() => pill.implicitWidth);
            waitForRendering(pill);
            compare(pill.height, oneLine);
        }
    }
}
