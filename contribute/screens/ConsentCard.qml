// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// What a walk records and the consent switch that enables both start buttons.
CardSurface {
    id: card

    required property ContributeScreen screen

    Column {
        width: parent.width
        spacing: 10
        Text {
            text: qsTr("What's recorded")
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        InfoRow {
            width: parent.width
            symbol: "antenna.radiowaves.left.and.right"
            text: qsTr("Beacon signals, steps, compass and air pressure while you walk.")
        }
        InfoRow {
            width: parent.width
            symbol: "camera.viewfinder"
            text: qsTr("Only if you turn on camera assist: how the phone moves. Never images.")
        }
        InfoRow {
            width: parent.width
            symbol: "trash"
            text: qsTr("Your walks are used for the map only, and you can ask for them to be deleted.")
        }
        ContributeSwitch {
            objectName: "consentSwitch"
            width: parent.width
            title: qsTr("I agree to share these recordings with the Quorvane map team")
            titleFont: AppFonts.buttonLabel
            on: card.screen.consent
            onFlipped: (on) => card.screen.consent = on
        }
    }
}
