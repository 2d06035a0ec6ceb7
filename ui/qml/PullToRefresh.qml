// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Pull to refresh for a vertical list: put it over the top edge of `target` (same x, y and
// width). Pulling the list down past `threshold` (64) and letting go emits `refresh`; the owner
// runs its load and keeps `refreshing` true until it returns. Meanwhile the spinning mark stays
// in a 44-point band above the content (it sets the list's `topMargin`, which the owner must not
// set itself). The pull's progress turns the mark; under Reduce Motion it does not spin. The
// screen reader gets a "Refresh" button that does the same as a pull.
Item {
    id: pull

    property Flickable target
    property bool refreshing: false
    property real threshold: 64
    readonly property real band: 44
    readonly property real pulled: target ? Math.max(0, -target.verticalOvershoot) : 0
    readonly property real progress: Math.min(1, pulled / threshold)
    property bool armed: false

    signal refresh()

    height: band
    clip: false

    function trigger() {
        if (!refreshing)
            refresh()
    }

    Connections {
        target: pull.target
        function onDraggingChanged() {
            if (pull.target.dragging)
                return
            if (pull.armed)
                pull.trigger()
            pull.armed = false
        }
    }
    onPulledChanged: if (target && target.dragging && pulled >= threshold) armed = true

    Binding {
        target: pull.target
        property: "topMargin"
        value: pull.refreshing ? pull.band : 0
        when: pull.target !== null
    }

    AppIcon {
        id: mark
        objectName: "pullMark"
        anchors.horizontalCenter: parent.horizontalCenter
        y: pull.refreshing ? (pull.band - height) / 2 : Math.min(pull.pulled, pull.band) / 2 - height / 2
        visible: pull.refreshing || pull.pulled > 4
        opacity: pull.refreshing ? 1 : pull.progress
        name: "arrow.clockwise"
        size: 20
        color: pull.armed || pull.refreshing ? AppPalette.accent : AppPalette.textSecondary
        rotation: pull.refreshing ? spin.angle : pull.progress * 270
        Accessible.ignored: true

        QtObject {
            id: spin
            property real angle: 0
        }
        NumberAnimation {
            target: spin
            property: "angle"
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: pull.refreshing && !SystemPrefs.reduceMotion
        }
    }

    // The pull itself has no screen-reader form: this button stands in for it.
    Item {
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: pull.refreshing ? qsTr("Refreshing") : qsTr("Refresh")
        Accessible.onPressAction: pull.trigger()
    }
}
