// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// A free scan of one floor of the main building: the floor menu, what to do, and the start.
CardSurface {
    id: card

    required property ContributeScreen screen

    Column {
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: floorMenu.height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Free scan")
                font: AppFonts.buttonLabel
                color: AppPalette.textPrimary
            }
            ContributeMenu {
                id: floorMenu
                objectName: "freeFloorMenu"
                anchors.right: parent.right
                Accessible.name: qsTr("Floor")
                options: card.screen.freeLevels
                current: card.screen.freeLevel
                onChosen: (value) => card.screen.freeLevel = value
            }
        }
        Text {
            width: parent.width
            text: qsTr("Pick a floor, walk anywhere on it (e.g. the library) and tap where you are on the map every 5–10 m. For places the guided walks don't reach.")
            wrapMode: Text.Wrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        SecondaryButton {
            objectName: "freeScanButton"
            fullWidth: true
            width: parent.width
            text: card.screen.freeScanButtonTitle
            enabled: card.screen.canStart
            onClicked: card.screen.startFreeScan()
        }
    }
}
