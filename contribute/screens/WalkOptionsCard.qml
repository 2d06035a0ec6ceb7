// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// The guided walk's options: length, step-free route (the app-wide setting; off and locked
// without an app model), and where the camera can track the world, camera assist and wall
// measuring.
CardSurface {
    id: card

    required property ContributeScreen screen

    Column {
        width: parent.width
        spacing: 12
        Text {
            text: qsTr("Walk")
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        SegmentedControl {
            objectName: "lengthPicker"
            width: parent.width
            Accessible.name: qsTr("Length")
            options: [
                { value: "3", text: qsTr("3 min") },
                { value: "5", text: qsTr("5 min") },
                { value: "10", text: qsTr("10 min") }
            ]
            value: String(card.screen.minutes)
            onActivated: (value) => card.screen.minutes = Number(value)
        }
        ContributeSwitch {
            objectName: "stepFreeSwitch"
            title: qsTr("Step-free route")
            on: card.screen.stepFree
            enabled: card.screen.hasAppModel
            onFlipped: (on) => card.screen.stepFree = on
        }
        ContributeSwitch {
            objectName: "cameraAssistSwitch"
            visible: card.screen.worldTracking
            title: qsTr("Camera assist (AR walk)")
            subtitle: qsTr("Sub-metre labels; door signs are read on the phone (no images leave it). Switch to the AR view during the walk to see the path on the floor. Hold the phone tilted forward. Uses more battery.")
            on: card.screen.arEnabled
            onFlipped: (on) => card.screen.arEnabled = on
        }
        ContributeSwitch {
            objectName: "lidarSwitch"
            visible: card.screen.lidarShown
            title: qsTr("Measure walls with LiDAR")
            on: card.screen.lidarEnabled
            onFlipped: (on) => card.screen.lidarEnabled = on
        }
    }
}
