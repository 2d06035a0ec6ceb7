// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// What the map-improvement sheet shows until the app hands in its entry screen: the title.
Column {
    spacing: 12
    padding: 24
    ScreenTitle {
        text: qsTr("Improve accuracy")
    }
}
