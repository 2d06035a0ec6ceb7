// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A confetti burst over whatever it covers: 90 pieces made once per view, replayed from the
// start each time the view becomes visible, drawn every frame as a function of the time since
// then, gone after `duration` seconds (the view stays as an empty overlay). Takes no touches.
Item {
    id: confetti

    property real duration: 2.4
    readonly property alias elapsed: canvas.elapsed
    readonly property alias finished: canvas.finished

    function restart() {
        canvas.elapsed = 0;
        frames.startedAt = Date.now();
    }

    enabled: false
    Component.onCompleted: restart()
    onVisibleChanged: if (visible) restart()

    ConfettiCanvas {
        id: canvas
        anchors.fill: parent
        duration: confetti.duration
    }
    FrameAnimation {
        id: frames
        property real startedAt: Date.now()
        running: confetti.visible
        onTriggered: canvas.elapsed = (Date.now() - startedAt) / 1000
    }
}
