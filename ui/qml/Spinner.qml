// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The small progress indicator inside a busy button: a faint ring with one bright dot, turning
// once a second while shown. With Reduce Motion it stands still, the dot at the top, so it
// still reads as work under way.
Item {
    id: spinner
    objectName: "spinner"

    property color color: AppPalette.onAccent
    /// Whether it turns now: shown, and motion not reduced.
    readonly property bool turning: turn.running

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(spinner.color.r, spinner.color.g, spinner.color.b, 0.3)
    }
    Rectangle {
        width: 4
        height: 4
        radius: 2
        x: (spinner.width - width) / 2
        color: spinner.color
    }
    RotationAnimator on rotation {
        id: turn
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible && !SystemPrefs.reduceMotion
    }
}
