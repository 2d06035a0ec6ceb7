// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtTest
import Quorvane.Ui
import Quorvane.Hunt

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: stackComponent
        StackView {
            width: 390
            height: 844
            initialItem: BeaconHuntView { screen: huntHarness.entry }
        }
    }

    TestCase {
        name: "BeaconHunt"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function open() {
            const stack = createTemporaryObject(stackComponent, root)
            const view = stack.currentItem
            verify(view.hunt.ready)
            tryVerify(() => view.hunt.header.loading === false)
            return view
        }

        function init() {
            harness.signIn()
            harness.failPath("")
            huntHarness.clearPosition()
            huntHarness.setAuthorization("whenInUse")
        }

        function test_noPositionAsksToGoInside() {
            const view = open()
            compare(find(view, "positionPill").text, "No indoor position yet")
            compare(find(view, "positionPill").kind, StatusPill.Amber)
            compare(find(view, "heardPill").text, "0 heard")
            verify(view.hunt.sessionRunning)
            // Without a position the list is the default building's; empty, it asks to go inside.
            compare(find(view, "emptyText").visible, view.hunt.items.count === 0)
        }

        function test_aPositionListsBeaconsAndARowStartsTheHunt() {
            huntHarness.setPosition("QHV.HG.E", 46.9509, 7.4374, 4.5)
            const view = open()
            compare(find(view, "positionPill").text, "HG E \u00b15 m")
            tryVerify(() => view.hunt.items.count > 0)
            compare(find(view, "emptyText").visible, false)
            const row = find(view, "beaconRow_0")
            verify(row)
            mouseClick(row)
            const card = find(view, "targetCard")
            tryCompare(card, "visible", true)
            compare(find(card, "huntingTitle").text, "Hunting " + row.key)
            compare(find(card, "readout").text, "Listening\u2026")
            compare(find(card, "placeButton").text, "Found it \u2014 place on the map")
            // The same row again keeps the hunt as it is.
            mouseClick(row)
            compare(find(card, "huntingTitle").text, "Hunting " + row.key)
            mouseClick(find(card, "closeTarget"))
            tryCompare(card, "visible", false)
        }

        function test_aFailedListShowsTheErrorAndRetries() {
            harness.failPath("/api/beacons/hunt")
            const view = open()
            const pill = find(view, "huntError")
            tryCompare(pill, "visible", true)
            harness.failPath("")
            pill.retry()
            tryCompare(pill, "visible", false)
        }

        function test_deniedShowsTheNotice() {
            huntHarness.setAuthorization("denied")
            const view = open()
            tryVerify(() => { harness.advance(1); return find(view, "scannerNotice").visible })
        }

        function test_trophyOpensTheLeaderboardAndStopsTheSession() {
            const view = open()
            const stack = view.StackView.view
            mouseClick(find(view, "trophyButton"))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const board = stack.currentItem
            tryVerify(() => !view.hunt.sessionRunning)
            tryCompare(board.model, "loading", false)
            const asked = harness.requests("/api/beacons/leaderboard")
            board.model.period = "all"
            tryCompare(board.model, "loading", false)
            compare(harness.requests("/api/beacons/leaderboard"), asked + 1)
            compare(board.model.period, "all")
            mouseClick(find(board, "leaderboardBack"))
            tryCompare(stack, "depth", 1)
            tryVerify(() => view.hunt.sessionRunning)
            // A frame after the page went lets the scene graph free what it drew.
            tryCompare(stack, "busy", false)
            waitForRendering(stack)
        }
    }
}
