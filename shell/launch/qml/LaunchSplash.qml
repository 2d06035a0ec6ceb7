// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Launch

// The brand screen laid over the root view at start: the themed background and, in a band
// 140 high across the middle, the lockup filling with liquid frame by frame (`SplashTimeline`
// decides when, `LockupItem` draws). A tap anywhere asks to finish at once. Screen readers
// skip it. `leave()` ends its waits when the gate takes it away.
Item {
    id: splash

    property bool ready: false
    property bool reduceMotion: SystemPrefs.reduceMotion
    // False once the gate finished: taps then reach the content below.
    property bool interactive: true
    readonly property alias timeline: timeline

    signal finishRequested

    function leave() {
        timeline.stop()
    }

    Accessible.ignored: true

    AppBackground {
        anchors.fill: parent
    }

    SplashTimeline {
        id: timeline
        ready: splash.ready
        reduceMotion: splash.reduceMotion
        window: splash.Window.window
        onFinishRequested: splash.finishRequested()
    }

    LockupItem {
        objectName: "lockup"
        anchors.centerIn: parent
        width: parent.width
        height: 140
        timeline: timeline
        dark: AppPalette.dark
        reduceMotion: splash.reduceMotion
    }

    MouseArea {
        objectName: "splashTapArea"
        anchors.fill: parent
        enabled: splash.interactive
        preventStealing: true
        onClicked: timeline.tap()
        // Scrolling must not reach the content underneath either.
        onWheel: function (wheel) {
            wheel.accepted = true
        }
    }
}
