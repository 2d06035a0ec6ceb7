// SPDX-License-Identifier: MIT
import QtQuick

// Fires `fired` once, the first time `target` reaches into the window's band that leaves 40
// points free at the top and at the bottom (top edge above height − 40, bottom edge below 40).
// It checks before each frame is drawn (once layout is done), when the window or the target
// changes size, and whenever the nearest scrolling ancestor scrolls; after firing it stays quiet.
Item {
    id: watcher

    property Item target: parent
    property real margin: 40
    property bool done: false
    property bool _laidOut: false // positioners have placed everything once
    signal fired()

    readonly property Item _flickable: {
        for (let item = target ? target.parent : null; item; item = item.parent) {
            if (item.contentY !== undefined)
                return item;
        }
        return null;
    }

    function check() {
        if (watcher.done || !watcher._laidOut || !watcher.target || !watcher.target.Window.window)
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
    // Positioners place their children in the polish pass before a frame is drawn, never before
    // creation ends: the first check waits for that pass, so a chart still at its parent's top
    // counts nowhere. `afterAnimating` comes on this thread after the pass; `frameSwapped` would
    // come from the render thread, which QML can only follow through a queued helper object
    // that outlives a window closed in between.
    Connections {
        target: watcher.target && !watcher.done ? watcher.target.Window.window : null
        function onHeightChanged() { watcher.check(); }
        function onAfterAnimating() {
            watcher._laidOut = true;
            watcher.check();
        }
    }
}
