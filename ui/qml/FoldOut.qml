// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Unfolds its content once, like paper tipped up from its bottom edge, when it appears in the
// parchment theme: from 82° leaning back at opacity 0.3 to upright at 1 with a slight spring
// overshoot. Outside the parchment theme the content is untouched. `marauder` defaults to the
// theme; a fresh item (the themed root rebuilds the tree on a switch) unfolds anew.
Item {
    id: fold

    property bool marauder: ThemeStore.marauder
    property bool unfolded: false
    default property alias content: holder.data
    readonly property real angle: marauder ? rotation3d.angle : 0
    readonly property real contentOpacity: holder.opacity

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Component.onCompleted: if (marauder) unfolded = true

    Item {
        id: holder
        anchors.fill: parent
        opacity: fold.marauder ? (fold.unfolded ? 1 : 0.3) : 1
        Behavior on opacity {
            enabled: fold.marauder
            NumberAnimation { duration: 550; easing.type: Easing.OutCubic }
        }
        transform: Rotation {
            id: rotation3d
            origin.x: holder.width / 2
            origin.y: holder.height
            axis { x: 1; y: 0; z: 0 }
            angle: fold.marauder && !fold.unfolded ? 82 : 0
            Behavior on angle {
                enabled: fold.marauder
                NumberAnimation { duration: 700; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
            }
        }
    }
}
