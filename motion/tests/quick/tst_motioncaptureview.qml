// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Motion

// The measuring screen as a user meets it: the form filled from the campus, a ride with its
// live panel and marks, the saved file uploading, sharing and deleting it.
TestCase {
    id: testCase
    name: "MotionCaptureView"
    when: windowShown
    width: 390
    height: 844

    Component {
        id: viewComponent
        MotionCaptureView { width: 390; height: 844 }
    }

    Component {
        id: entryComponent
        MotionCaptureEntry { width: 390 }
    }

    function test_theEntryOpensTheScreenAndHidesTheWayBackWhileRecording() {
        const entry = createTemporaryObject(entryComponent, testCase.parent)
        mouseClick(findChild(entry, "liftsAndStairsRow"))
        tryVerify(() => findChild(entry, "measureBack") !== null)
        const back = findChild(entry, "measureBack")
        verify(back.visible)
        tryVerify(() => findChild(entry, "startButton").enabled, 10000)
        mouseClick(findChild(entry, "startButton"))
        verify(!back.visible)
        mouseClick(findChild(entry, "stopButton"))
        verify(back.visible)
        mouseClick(back)
        verify(!entry.measuring)
    }

    function liveValue(view, label) {
        return findChild(view, "live-" + label).text
    }

    function test_aRideFromSetupToDelete() {
        const view = createTemporaryObject(viewComponent, testCase.parent)
        const screen = view.screen
        verify(screen.ready)
        verify(screen.showing)
        tryVerify(() => screen.canStart, 10000)
        verify(findChild(view, "startButton").enabled)
        compare(screen.fromLevel, "QHV.HG.E")
        tryVerify(() => screen.unitOptions.length >= 2, 10000)
        compare(screen.unitOptions[0].label, "— none —")
        const before = screen.recordings.count
        compare(findChild(view, "noneYet").visible, before === 0)

        mouseClick(findChild(view, "startButton"))
        verify(view.recording)
        verify(!view.canLeave)
        ride.advance(1.5)
        tryCompare(findChild(view, "live-Elapsed"), "text", "1.5 s")
        compare(liveValue(view, "Rel. altitude"), "-0.25 m")
        compare(liveValue(view, "In lift"), "YES")
        mouseClick(findChild(view, "mark-Doors closed"))
        compare(liveValue(view, "Marks"), "1 (last: doors_closed)")
        ride.background()
        verify(findChild(view, "backgroundWarning").visible)

        mouseClick(findChild(view, "stopButton"))
        verify(!view.recording)
        tryCompare(findChild(view, "savedStatus"), "text", "Uploaded", 10000)
        mouseClick(findChild(view, "shareSaved"))
        compare(ride.shared(), [screen.lastSaved])
        verify(!findChild(view, "noneYet").visible)
        compare(screen.recordings.count, before + 1)
        screen.deleteRecording(0)
        compare(screen.recordings.count, before)
        compare(findChild(view, "noneYet").visible, before === 0)
    }
}
