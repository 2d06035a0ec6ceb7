// SPDX-License-Identifier: MIT
import QtQuick

// Fires `fired` once, the first time `target` reaches into the window's band that leaves 40
// points free at the top and at the bottom (top edge above height − 40, bottom edge below 40).
// It checks after each drawn frame, when the window or the target changes size, and whenever
// the nearest scrolling ancestor scrolls; after firing it stays quiet.
Item {
    id: watcher

    property Item target: parent
    property real margin: 40
    property bool done: false
    property bool _drawn: false // positioners have placed everything once
    signal fired()

    readonly property Item _flickable: {
        for (let item = target ? target.parent : null; item; item = item.parent) {
            if (item.contentY !== undefined)
                return item;
        }
        return null;
    }

    function check() {
        if (watcher.done || !watcher._drawn || !watcher.target || !watcher.target.Window.window)
            return;
        const top = watcher.target.mapToItem(null, 0, 0).y;
        const bottom = top + watcher.target.height;
        const height = watcher.target.Window.height;
        if (top < height - watcher.margin && bottom > watcher.margin) {
            watcher.done = true;
            watcher.fired();
        }
    }

    visible: false
    Connections {
        target: watcher._flickable
        function onContentYChanged() { watcher.check(); }
        function onHeightChanged() { watcher.check(); }
    }
    Connections {
        target: watcher.target
        function onYChanged() { watcher.check(); }
        function onHeightChanged() { watcher.check(); }
    }
    // Positioners place their children before a frame is drawn, never before creation ends: the
    // first check waits for a drawn frame, so a chart still at its parent's top counts nowhere.
    Connections {
        target: watcher.target && !watcher.done ? watcher.target.Window.window : null
        function onHeightChanged() { watcher.check(); }
        function onFrameSwapped() {
            watcher._drawn = true;
            watcher.check();
        }
    }
}
