// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Text whose changes roll: the old value slides out and the new one in (upwards for a rising
// number, downwards with `countsDown`) on the counter spring; under Reduce Motion the two
// cross-fade over 0.2 s instead. Digits are drawn as lining figures (`AppFonts.figures`).
Item {
    id: rolling

    property var value
    property bool countsDown: false
    property font font: AppFonts.body
    property color color: AppPalette.textPrimary
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    // 0 at rest; runs 1 -> 0 while a change is shown.
    readonly property alias progress: change.value
    readonly property alias animator: change
    readonly property alias incoming: current

    // Numbers read as lining figures in every font (the parchment serif's are old-style).
    readonly property font _figuresFont: AppFonts.figures(rolling.font)

    property string _previous
    property string _current

    implicitWidth: Math.max(current.implicitWidth, previous.implicitWidth)
    implicitHeight: current.implicitHeight
    clip: true

    function _text(v) {
        return v === undefined || v === null ? "" : String(v);
    }
    onValueChanged: {
        const next = rolling._text(rolling.value);
        if (next === rolling._current)
            return;
        rolling._previous = rolling._current;
        rolling._current = next;
        change.jumpTo(1);
        change.animateWith(0, AppMotion.counter); // the animator swaps in `reduced` by itself
    }
    Component.onCompleted: rolling._current = rolling._text(rolling.value)

    SpringAnimator {
        id: change
        reduceMotion: rolling.reduceMotion
    }

    readonly property real _direction: countsDown ? -1 : 1
    readonly property real _travel: reduceMotion ? 0 : current.implicitHeight

    Text {
        id: previous
        text: rolling._previous
        font: rolling._figuresFont
        color: rolling.color
        visible: rolling.progress > 0
        opacity: rolling.progress
        y: -rolling._direction * rolling._travel * (1 - rolling.progress)
    }
    Text {
        id: current
        text: rolling._current
        font: rolling._figuresFont
        color: rolling.color
        opacity: 1 - rolling.progress
        y: rolling._direction * rolling._travel * rolling.progress
    }
}
