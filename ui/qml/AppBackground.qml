// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The backdrop behind a screen's content (fill the whole window, under the safe areas): the
// palette background; in the parchment theme also the ink-speck grain and a vignette
// (clear at 180 points to black 0.45 in the dark scheme, #6B3F1D at 0.22 in the light one, at
// 620 points).
Item {
    id: backdrop

    readonly property bool parchment: ThemeStore.marauder

    Rectangle {
        anchors.fill: parent
        color: AppPalette.background
    }
    // Made only in the parchment theme: a hidden painted item still paints its full-window
    // image and keeps its texture.
    Loader {
        anchors.fill: parent
        active: backdrop.parchment
        sourceComponent: ParchmentGrain {
            objectName: "grain"
            dark: AppPalette.dark
        }
    }
    Loader {
        anchors.fill: parent
        active: backdrop.parchment
        sourceComponent: InkVignette {
            objectName: "vignette"
            color: AppPalette.dark ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(0x6B / 255, 0x3F / 255, 0x1D / 255, 0.22)
        }
    }
}
