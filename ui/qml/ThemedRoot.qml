// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Root of the view tree, keyed on the hidden theme: every theme switch rebuilds `content`, so
// components that read the theme once (titles, drawings) pick up the new look, and the new
// tree fades in over the theme switch's 0.6 s ease-in-out.
Item {
    id: root

    property Component content
    readonly property Item item: loader.item
    // Number of times the tree was built; tests and the gallery read it.
    property int builds: 0

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.content
        onLoaded: root.builds += 1
    }

    Connections {
        target: ThemeStore
        function onRevisionChanged() {
            loader.sourceComponent = null;
            loader.sourceComponent = root.content;
            loader.opacity = 0;
            fade.restart();
        }
    }

    NumberAnimation {
        id: fade
        target: loader
        property: "opacity"
        to: 1
        duration: AppMotion.themeSwitchMs
        easing.type: Easing.InOutCubic
    }
}
