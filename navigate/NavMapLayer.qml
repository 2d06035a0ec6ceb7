// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The navigate screen's map layer: the map canvas with the back end of the user's map style
// and, in the parchment theme on the system map, a paper tint multiplied over the map (the soft
// accent at 0.55 in the dark scheme, 0.75 otherwise) and the paper grain. Tint and grain take
// no touches: the map under them gets every tap and gesture.
Item {
    id: mapLayer

    property var screen: null
    readonly property alias controls: controls
    readonly property bool tinted: AppPalette.parchment && controls.mapStyle === "apple"
    // Only a graphics API runs the multiply shader; the software renderer draws no map anyway.
    readonly property bool shaded: tinted && GraphicsInfo.api !== GraphicsInfo.Software

    NavMapControls {
        id: controls
        screen: mapLayer.screen
    }

    // The map on the screen's ground (where no base map draws, the ground shows), so the tint
    // multiplies both.
    Item {
        id: mapStack
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: AppPalette.background
        }
        NavMapCanvas {
            id: canvas
            objectName: "mapCanvas"
            anchors.fill: parent
            screen: mapLayer.screen
        }
    }

    ShaderEffectSource {
        id: mapTexture
        sourceItem: mapLayer.shaded ? mapStack : null
        hideSource: mapLayer.shaded
        live: true
        visible: false
    }

    ShaderEffect {
        objectName: "parchmentTint"
        anchors.fill: parent
        visible: mapLayer.shaded
        property variant source: mapTexture
        property color tint: AppPalette.accentSoft
        property real strength: AppPalette.dark ? 0.55 : 0.75
        fragmentShader: "qrc:/qvn/navigate/shaders/parchmenttint.frag.qsb"
        Accessible.ignored: true
    }

    ParchmentGrain {
        objectName: "parchmentGrain"
        anchors.fill: parent
        visible: mapLayer.tinted
        dark: AppPalette.dark
        Accessible.ignored: true
    }
}
