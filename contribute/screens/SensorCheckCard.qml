// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// Live: the location permission with precise location, Bluetooth and the campus beacons
// heard; under the location row the one button that fixes the most pressing location
// problem, under the Bluetooth row one that leads to turning the radio on.
CardSurface {
    id: card

    required property ContributeScreen screen

    Column {
        width: parent.width
        spacing: 8
        Text {
            text: qsTr("Sensor check")
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        CheckRow { objectName: "locationRow"; width: parent.width; ok: card.screen.locationOk; text: card.screen.locationText }
        SecondaryButton {
            objectName: "sensorActionButton"
            visible: card.screen.sensorActionTitle !== ""
            text: card.screen.sensorActionTitle
            onClicked: card.screen.sensorAction()
        }
        CheckRow { objectName: "bluetoothRow"; width: parent.width; ok: card.screen.bluetoothOk; text: card.screen.bluetoothText }
        SecondaryButton {
            objectName: "bluetoothActionButton"
            visible: card.screen.bluetoothActionTitle !== ""
            text: card.screen.bluetoothActionTitle
            onClicked: card.screen.bluetoothAction()
        }
        CheckRow { objectName: "beaconRow"; width: parent.width; ok: card.screen.beaconsOk; text: card.screen.beaconsText }
    }
}
