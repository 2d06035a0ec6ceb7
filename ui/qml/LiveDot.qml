// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The pulsing "live" dot: a `size` circle in success green (accent in the parchment theme).
// Behind it a pulse computed from the wall clock (so every dot pulses in step), redrawn at most
// 30 times a second: scale 1 → 2.8, opacity 0.5 → 0 every 1.8 s. Under Reduce Motion a static
// ring (3 points, 25 %) instead, nothing redrawn over time. Hidden from screen readers.
Item {
    id: dot

    property real size: 8
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    readonly property color dotColor: AppPalette.parchment ? AppPalette.accent : AppPalette.success
    // Seconds of the clock, refreshed by the 30 Hz timer.
    property real clock: Date.now() / 1000

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Timer {
        interval: 34
        repeat: true
        running: !dot.reduceMotion && dot.visible
        onTriggered: dot.clock = Date.now() / 1000
    }
    Rectangle {
        objectName: "pulse"
        visible: !dot.reduceMotion
        anchors.fill: parent
        radius: width / 2
        color: dot.dotColor
        scale: KitMath.livePulseScale(dot.clock)
        opacity: KitMath.livePulseOpacity(dot.clock)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: dot.dotColor
    }
    Rectangle {
        objectName: "ring"
        visible: dot.reduceMotion
        anchors.centerIn: parent
        width: dot.size + 3
        height: dot.size + 3
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(dot.dotColor.r, dot.dotColor.g, dot.dotColor.b, 0.25)
    }
}
