// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The way into the guided walks that improve indoor positioning.
ProfileSection {
    id: section
    signal opened()

    ProfileRow {
        objectName: "improveAccuracy"
        tappable: true
        chevron: true
        symbol: "figure.walk.motion"
        title: qsTr("Improve accuracy")
        subtitle: qsTr("Walk a short guided route to make indoor positioning better.")
        onClicked: section.opened()
    }
}
