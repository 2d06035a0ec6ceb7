// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Contribute

// "Improve accuracy": what a walk records and the consent, the live sensor check, the walk
// options and the floor, the guided walk and the free scan, the parts still uploading and the
// leaderboard; links to the beacon hunt and the lift and stairs measuring (pushed on this
// stack). The walk screens cover the whole window while shown.
//
// Slots the app fills as their screens land: `missionScreen` and `freeScanScreen` (given
// `screen` and a `closed()` signal), `beaconHuntView` (given `api` and `positionSource`
// holders through `screen`), `motionCaptureView`. The guided walk and the free scan are their
// own screens; the other defaults are small stand-ins.
StackView {
    id: entry
    objectName: "improveAccuracyEntry"

    property Component missionScreen: defaultMission
    property Component freeScanScreen: defaultFreeScan
    property Component beaconHuntView: defaultHunt
    property Component motionCaptureView: defaultMotion
    // What the opener hands in: its server interface and position source (null: none).
    property ContributeEnvironmentHolder environment: null
    readonly property ContributeScreen screen: contribute
    // The window the walk screens cover; the entry itself when it has none.
    readonly property Item coverTarget: Window.window ? Window.window.contentItem : entry

    width: parent ? parent.width : 390
    implicitHeight: 760

    ContributeScreen { id: contribute; environment: entry.environment }
    Component.onCompleted: contribute.appear()
    Component.onDestruction: contribute.disappear()

    // Without the app's services (a stand-alone preview) only the title shows.
    initialItem: contribute.ready ? entryPage : unavailablePage

    Component {
        id: unavailablePage
        SlotStandIn { title: qsTr("Improve accuracy") }
    }

    Component {
        id: entryPage
    Flickable {
        id: page
        objectName: "entryPage"
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator { }

        Column {
            id: column
            x: 16
            width: page.width - 32
            topPadding: 16
            bottomPadding: 16
            spacing: 14

            ScreenTitle { text: qsTr("Improve accuracy") }
            CardSurface {
                width: parent.width
                Row {
                    width: parent.width
                    spacing: 14
                    Rectangle {
                        width: 56
                        height: 56
                        radius: 16
                        color: AppPalette.accentTint
                        AppIcon { anchors.centerIn: parent; name: "dot.radiowaves.left.and.right"; size: 26; color: AppPalette.accent }
                    }
                    Column {
                        width: parent.width - 70
                        spacing: 4
                        Text {
                            width: parent.width
                            text: qsTr("Make the indoor map better")
                            wrapMode: Text.Wrap
                            font: AppFonts.screenTitle
                            color: AppPalette.textPrimary
                        }
                        Text {
                            width: parent.width
                            text: qsTr("Walk a short guided route and tap at each door sign. Your walk teaches Quorvane where the beacons are, so everyone's blue dot gets more accurate.")
                            wrapMode: Text.Wrap
                            font: AppFonts.subheadline
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }
            LinkCard {
                objectName: "beaconHuntRow"
                width: parent.width
                symbol: "sensor.tag.radiowaves.forward"
                title: qsTr("Beacon hunt")
                text: qsTr("Follow the signal, find QHV's beacons and pin them with the camera. Who finds the most markers?")
                onTapped: entry.push(pushedPage, { inner: entry.beaconHuntView })
            }
            LinkCard {
                objectName: "liftsAndStairsRow"
                visible: contribute.hasAppModel
                width: parent.width
                symbol: "arrow.up.arrow.down.square"
                title: qsTr("Measure lifts & stairs")
                text: qsTr("Ride an %1 lift or take the stairs and tap marks; the sensor recording calibrates floor changes.").arg(contribute.building)
                onTapped: entry.push(pushedPage, { inner: entry.motionCaptureView })
            }
            ConsentCard { objectName: "consentCard"; width: parent.width; screen: contribute }
            SensorCheckCard { objectName: "sensorCard"; width: parent.width; screen: contribute }
            WalkOptionsCard { objectName: "walkOptionsCard"; width: parent.width; screen: contribute }
            FloorPickerCard { objectName: "floorPickerCard"; width: parent.width; screen: contribute }
            ErrorPill {
                objectName: "planError"
                visible: contribute.errorMessage !== ""
                width: parent.width
                message: contribute.errorMessage
                retry: function () { contribute.planWalk() }
            }
            PrimaryButton {
                objectName: "guidedWalkButton"
                fullWidth: true
                width: parent.width
                text: contribute.requesting ? qsTr("Planning a walk…") : qsTr("Find a walk near me")
                enabled: contribute.canStart
                onClicked: contribute.planWalk()
            }
            StatusPill {
                objectName: "pendingPill"
                visible: contribute.pendingChunks >= 1
                text: contribute.pendingText
                kind: StatusPill.Neutral
                systemImage: "icloud.and.arrow.up"
            }
            FreeScanCard { objectName: "freeScanCard"; width: parent.width; screen: contribute }
            LeaderboardList {
                objectName: "leaderboard"
                visible: contribute.leaderboard.length > 0
                width: parent.width
                entries: contribute.leaderboard
                limit: 10
            }
        }
    }
    }

    // The walk screens, over the whole window.
    Loader {
        id: missionCover
        objectName: "missionCover"
        parent: entry.coverTarget
        anchors.fill: parent
        z: 1000
        active: contribute.showMission
        sourceComponent: entry.missionScreen
        Connections {
            target: missionCover.item
            ignoreUnknownSignals: true
            function onClosed() { contribute.closeMission() }
        }
    }
    Loader {
        id: freeScanCover
        objectName: "freeScanCover"
        parent: entry.coverTarget
        anchors.fill: parent
        z: 1000
        active: contribute.showFree
        sourceComponent: entry.freeScanScreen
        Connections {
            target: freeScanCover.item
            ignoreUnknownSignals: true
            function onClosed() { contribute.closeFreeScan() }
        }
    }

    // A pushed screen under a way back, hidden while the screen says it cannot be left (a
    // ride that records).
    Component {
        id: pushedPage
        Item {
            id: pushed
            property Component inner
            Text {
                id: back
                objectName: "pushedBack"
                visible: !inside.item || inside.item.canLeave !== false
                height: 32
                leftPadding: 16
                verticalAlignment: Text.AlignVCenter
                text: qsTr("‹ Improve accuracy")
                color: AppPalette.accent
                font: AppFonts.body
                TapHandler { onTapped: entry.pop() }
            }
            Loader {
                id: inside
                y: 32
                width: pushed.width
                height: pushed.height - 32
                sourceComponent: pushed.inner
                onLoaded: if (item.hasOwnProperty("screen")) item.screen = contribute
            }
        }
    }
    Component {
        id: defaultMission
        MissionScreen { screen: contribute }
    }
    Component {
        id: defaultFreeScan
        FreeScanScreen { screen: contribute }
    }
    Component {
        id: defaultHunt
        SlotStandIn {
            property ContributeScreen screen
            title: qsTr("Beacon hunt")
            text: qsTr("The hunt comes here: follow the signal to QHV's beacons and pin them with the camera.")
        }
    }
    Component {
        id: defaultMotion
        SlotStandIn {
            title: qsTr("Measure lifts & stairs")
            text: qsTr("The lift and stairs measuring comes here.")
        }
    }
}
