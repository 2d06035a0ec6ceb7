// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Launch

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: gateComponent
        LaunchGate {
            id: gate
            property int contentTaps: 0
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: "white"
                MouseArea {
                    anchors.fill: parent
                    onClicked: gate.contentTaps += 1
                    onWheel: gate.contentTaps += 1
                }
            }
        }
    }

    Component {
        id: sourcedGateComponent
        LaunchGate {
            anchors.fill: parent
            contentSource: Qt.resolvedUrl("GateContent.qml")
        }
    }

    SignalSpy {
        id: exitStarts
        signalName: "started"
    }

    TestCase {
        name: "LaunchGate"
        when: windowShown

        function makeGate(reduce) {
            const gate = createTemporaryObject(gateComponent, root, { reduceMotion: reduce })
            verify(gate)
            exitStarts.clear()
            exitStarts.target = gate.exitAnimation
            harness.clear()
            return gate
        }

        function splashLayer(gate) {
            return findChild(gate, "splashLayer")
        }

        // Shown over the content until the fill completes, then fades out growing to 108 %
        // over 0.42 s, the content usable at once.
        function test_finishAfterTheFill() {
            const gate = makeGate(false)
            verify(gate.splash)
            tryCompare(gate, "contentReady", true)
            verify(gate.splash.ready)
            harness.play(0.84)
            verify(!gate.done)
            harness.play(0.04)
            verify(gate.splash.timeline.markedReady)
            compare(harness.count("impact light"), 1)
            verify(gate.done)
            compare(harness.count("impact light"), 1)
            verify(gate.exitAnimation.running)
            compare(gate.exitDuration, 420)
            mouseClick(gate)
            compare(gate.contentTaps, 1)
            gate.exitAnimation.complete()
            compare(gate.splash, null)
            compare(splashLayer(gate).scale, 1.08)
            compare(splashLayer(gate).opacity, 0)
        }

        function test_reduceMotionCrossFades() {
            const gate = makeGate(true)
            tryCompare(gate, "contentReady", true)
            harness.play(0.9)
            verify(gate.done)
            compare(gate.exitDuration, 200)
            gate.exitAnimation.complete()
            compare(splashLayer(gate).scale, 1)
            compare(splashLayer(gate).opacity, 0)
        }

        // A tap finishes at once; the splash's own finish later changes nothing.
        function test_tapAndFinishTwice() {
            const gate = makeGate(false)
            tryCompare(gate, "contentReady", true)
            harness.play(0.5)
            mouseWheel(gate, 100, 100, 0, -120)
            compare(gate.contentTaps, 0)
            mouseClick(gate)
            verify(gate.done)
            compare(gate.contentTaps, 0)
            gate.finish()
            harness.play(1)
            compare(exitStarts.count, 1)
            compare(harness.count("impact light"), 0)
        }

        // The lockup draws the timeline's frames (an image, so the software renderer shows it).
        function test_lockupDrawsTheFrames() {
            const gate = makeGate(false)
            harness.play(0.5)
            const lockup = findChild(gate.splash, "lockup")
            const image = grabImage(gate)
            verify(lockup.paintCount > 0)
            // The pin's liquid left of the middle, the bare background in a corner.
            const ground = image.pixel(5, 5)
            const pin = image.pixel(lockup.x + lockup.width / 2 - 80, lockup.y + lockup.height / 2 + 15)
            verify(!Qt.colorEqual(pin, ground), "pin " + pin + " ground " + ground)
        }

        // Content named by its file is not built with the gate: the splash comes first, the
        // content is loaded only once the window has shown a frame, built behind the splash,
        // and then counts as ready.
        function test_contentFromAFileIsBuiltBehindTheSplash() {
            const gate = createTemporaryObject(sourcedGateComponent, root)
            verify(gate.splash)
            compare(gate.sourcedContent, null)
            compare(findChild(gate, "launchSourcedContent").status, Loader.Null)
            verify(!gate.contentReady)
            tryVerify(function () { return gate.sourcedContent !== null })
            compare(gate.sourcedContent.objectName, "gateContent")
            compare(gate.sourcedContent.width, gate.width)
            tryCompare(gate, "contentReady", true)
            verify(gate.splash.ready)
        }

        // Without a splash, or once a tap has finished it, the content is needed now.
        function test_contentFromAFileAtOnceWithoutTheSplash_data() {
            return [{ tag: "skipped", skipped: true }, { tag: "tapped", skipped: false }]
        }
        function test_contentFromAFileAtOnceWithoutTheSplash(data) {
            const gate = createTemporaryObject(sourcedGateComponent, root, { done: data.skipped })
            if (!data.skipped) {
                compare(gate.sourcedContent, null)
                mouseClick(gate)
                verify(gate.done)
            }
            verify(gate.sourcedContent)
            compare(gate.sourcedContent.objectName, "gateContent")
        }

        function test_hiddenFromScreenReaders() {
            const gate = makeGate(false)
            verify(gate.splash.Accessible.ignored)
        }
    }
}
