// SPDX-License-Identifier: MIT
import QtQuick
import QtTest

TestCase {
    name: "NavigateModelFromQml"

    SignalSpy {
        id: querySpy
        target: navModel
        signalName: "queryChanged"
    }

    function test_startValues() {
        compare(navModel.zoom, 16.6)
        compare(navModel.focusedBuilding, "HG")
        compare(navModel.levelId, "")
        compare(navModel.liveTrack, "off")
        compare(navModel.followState, 0)
        compare(navModel.locateIcon, "location")
        compare(navModel.indoorZoom, false)
        compare(navModel.hasRoute, false)
        compare(navModel.selectionId, "")
    }

    function test_writesFromQml() {
        navModel.query = "library"
        navModel.query = "library"
        compare(querySpy.count, 1)
        compare(navModel.query, "library")
        navModel.mode = "friends"
        compare(navModel.mode, "friends")
        navModel.mode = "nonsense"
        compare(navModel.mode, "")
        navModel.setToastText("Hello")
        compare(navModel.toast, "Hello")
    }
}
