// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The map controls on the right under the search bar in browse mode, top to bottom: the floor
// switcher while the map is zoomed into a building that has floors, the locate control, the
// map options and, on the vector map, the floor-stack button. `screen` is the NavigateScreen.
// A control whose bottom would pass `limit` (in the column's points: where a sheet or panel
// begins) fades out and keeps its place, so none is drawn over a sheet and the others do not jump.
Column {
    id: column

    property var screen: null
    readonly property var navModel: screen ? screen.model : null
    property real limit: Infinity

    spacing: 10
    width: 46

    NavMapControls {
        id: controls
        screen: column.screen
    }

    NavFloorSwitcher {
        id: switcher
        objectName: "floorSwitcher"
        // While the floor stack is up its pills choose the floor: one selector, not two.
        readonly property bool shown: column.navModel !== null && column.navModel.indoorZoom
                                      && controls.levels.length > 0 && !column.navModel.floorStackOn
                                      && y + height <= column.limit
        anchors.horizontalCenter: parent.horizontalCenter
        levels: controls.levels
        selected: column.navModel ? column.navModel.levelId : ""
        highlighted: column.navModel ? column.navModel.routeLevelIds : []
        visible: shown || opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.8
        enabled: shown
        Accessible.ignored: !shown
        Behavior on opacity { NumberAnimation { duration: SystemPrefs.reduceMotion ? 0 : 340; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: SystemPrefs.reduceMotion ? 0 : 340; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        onSelect: (levelId) => column.navModel.pickFloor(levelId)
    }

    NavLocateControl {
        readonly property bool clear: y + height <= column.limit
        anchors.right: parent.right
        anchors.rightMargin: 1
        opacity: clear ? 1 : 0
        enabled: clear
        Accessible.ignored: !clear
        model: column.navModel
    }

    NavMapOptionsMenu {
        readonly property bool clear: y + height <= column.limit
        anchors.horizontalCenter: parent.horizontalCenter
        opacity: clear ? 1 : 0
        enabled: clear
        Accessible.ignored: !clear
        controls: controls
    }

    RoundIconButton {
        objectName: "floorStackButton"
        readonly property bool clear: y + height <= column.limit
        anchors.horizontalCenter: parent.horizontalCenter
        visible: controls.floorStackOffered
        opacity: clear ? 1 : 0
        enabled: clear
        Accessible.ignored: !clear
        systemImage: "square.3.layers.3d"
        size: 44
        tinted: column.navModel !== null && column.navModel.floorStackOn
        tapAction: function () { controls.toggleFloorStack() }
        Accessible.role: Accessible.Button
        Accessible.name: controls.floorStackLabel
        Accessible.description: qsTr("Shows the building's floors stacked in 3-D")
    }
}
