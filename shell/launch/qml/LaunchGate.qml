// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Launch

// Wraps the root view with the launch splash. The content is shown underneath as soon as it is
// built, so its start-up work runs while the splash plays; one event-loop turn after it is built
// it counts as ready. Content given as `contentSource` (a QML file) is loaded and built in the
// background while the splash plays, a slice at a time between frames, starting once the
// window has shown its first frame, so that frame waits for none of it and the process holds
// none of its memory then; when the splash is skipped, or finished early by a tap, it is built
// at once. Content given as child items is built with the gate. When the splash asks to
// finish, it fades out while growing to 108 % (0.42 s, ease-in-out), or cross-fades in 0.2 s
// under Reduce Motion; the content can be used at once. "-qvn-skip-launch" among the program's
// arguments starts the gate finished: no splash is ever built.
Item {
    id: gate

    default property alias content: contentLayer.data
    // A QML file whose root item becomes the content (see above); empty for child items.
    property url contentSource
    // The item built from `contentSource`; null until it is built.
    readonly property Item sourcedContent: contentLoader.item
    property bool reduceMotion: SystemPrefs.reduceMotion
    // Starts finished when skipped; set once by `finish()` and never back.
    property bool done: LaunchArguments.skipSplash
    property bool contentReady: false
    readonly property Item splash: splashLoader.item
    readonly property int exitDuration: reduceMotion ? AppMotion.reducedMs : 420
    readonly property real exitScale: reduceMotion ? 1 : 1.08
    readonly property alias exitAnimation: exitAnimation

    // What the splash calls when it is done; a second call changes nothing.
    function finish() {
        if (gate.done)
            return
        if (splashLoader.item)
            splashLoader.item.leave()
        exitAnimation.restart()
        gate.done = true
    }

    Item {
        id: contentLayer
        objectName: "launchContent"
        anchors.fill: parent
    }

    FirstFrameWatch {
        id: firstFrame
        window: gate.Window.window
    }

    Loader {
        id: contentLoader
        objectName: "launchSourcedContent"
        anchors.fill: parent
        // Turning false while it loads (a tap on the splash) completes the build at once.
        asynchronous: !gate.done
        source: gate.done || firstFrame.shown ? gate.contentSource : ""
        onLoaded: gate.markContentReady()
    }

    function markContentReady() {
        Qt.callLater(function () { gate.contentReady = true })
    }

    Component.onCompleted: {
        if (gate.contentSource.toString() === "")
            gate.markContentReady()
    }

    Loader {
        id: splashLoader
        objectName: "splashLayer"
        anchors.fill: parent
        transformOrigin: Item.Center
        active: !gate.done || exitAnimation.running
        sourceComponent: LaunchSplash {
            ready: gate.contentReady
            reduceMotion: gate.reduceMotion
            interactive: !gate.done
            onFinishRequested: gate.finish()
        }
    }

    ParallelAnimation {
        id: exitAnimation
        NumberAnimation {
            target: splashLoader
            property: "opacity"
            to: 0
            duration: gate.exitDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: splashLoader
            property: "scale"
            to: gate.exitScale
            duration: gate.exitDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }
}
