// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Launch

// Wraps the root view with the launch splash. The content is built and shown underneath from
// the first frame, so its start-up work runs while the splash plays; one event-loop turn after
// the gate is complete the content counts as ready. When the splash asks to finish, it fades
// out while growing to 108 % (0.42 s, ease-in-out), or cross-fades in 0.2 s under Reduce
// Motion; the content can be used at once. "-qvn-skip-launch" among the program's arguments
// starts the gate finished: no splash is ever built.
Item {
    id: gate

    default property alias content: contentLayer.data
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

    Component.onCompleted: Qt.callLater(function () { gate.contentReady = true })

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
