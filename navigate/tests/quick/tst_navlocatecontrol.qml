// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Navigate

// The locate control over a stand-in model: the button's name and tint by follow state, the
// pill only for the pauses the user can undo, and the taps it hands over.
Item {
    width: 200
    height: 200

    QtObject {
        id: fakeModel
        property int followState: 0
        property string locateIcon: "location"
        property string liveTrackPause: ""
        property int locates: 0
        property int backToLives: 0
        function locateMe() { ++locates }
        function backToLive() { ++backToLives }
    }

    NavLocateControl {
        id: control
        model: fakeModel
    }

    TestCase {
        name: "NavLocateControl"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_button_data() {
            return [
                { tag: "not following", state: 0, name: "Show my position", tinted: false },
                { tag: "north up", state: 1, name: "Following you — tap to turn with you", tinted: true },
                { tag: "heading up", state: 2, name: "Map turns with you — tap for north up", tinted: true }
            ]
        }
        function test_button(data) {
            fakeModel.followState = data.state
            var button = find(control, "locateButton")
            compare(button.Accessible.name, data.name)
            compare(button.tinted, data.tinted)
            compare(button.Accessible.description, "Follows you and your floor; tap again to turn the map with you")
            var before = fakeModel.locates
            mouseClick(button)
            compare(fakeModel.locates, before + 1)
        }

        function test_pill_data() {
            return [
                { tag: "live", pause: "", shown: false },
                { tag: "user moved", pause: "userMoved", shown: true, text: "Back to live" },
                { tag: "floor picked", pause: "floorPicked", shown: true, text: "Back to live" },
                { tag: "route started", pause: "routeStarted", shown: false },
                { tag: "position lost", pause: "positionLost", shown: true, text: "Position lost · Retry" }
            ]
        }
        function test_pill(data) {
            fakeModel.liveTrackPause = data.pause
            var pill = find(control, "backToLivePill")
            tryCompare(pill, "visible", data.shown)
            compare(pill.enabled, data.shown)
            if (!data.shown)
                return
            tryCompare(pill, "opacity", 1)
            compare(pill.Accessible.name, data.text)
            compare(pill.Accessible.description, "Follows your position and floor again")
            var before = fakeModel.backToLives
            mouseClick(pill)
            compare(fakeModel.backToLives, before + 1)
        }
    }
}
