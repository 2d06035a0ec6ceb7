// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A 70-point loader of five accent ink blots (opacity 0.75) that swell from 0.15 scale / 0.2
// opacity to full and back, ease-out 1.1 s each way, for ever, each 0.12 s after the previous.
Item {
    id: loader

    property bool grow: false

    implicitWidth: 70
    implicitHeight: 70
    width: 70
    height: 70
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Loading")

    Component.onCompleted: grow = true

    Repeater {
        model: 5
        Item {
            id: blot
            required property int index
            readonly property size frame: KitMath.blotFrame(index)
            readonly property point offset: KitMath.blotOffset(index)
            readonly property real diameter: KitMath.blotDiameter(index)
            property real swing: 0 // 0 small and faint, 1 full
            objectName: "blot" + index
            x: (loader.width - frame.width) / 2 + offset.x
            y: (loader.height - frame.height) / 2 + offset.y
            width: frame.width
            height: frame.height
            scale: 0.15 + 0.85 * swing
            opacity: 0.2 + 0.7 * swing
            Rectangle {
                anchors.centerIn: parent
                width: blot.diameter
                height: blot.diameter
                radius: blot.diameter / 2
                color: AppPalette.accent
                opacity: 0.75
            }
            SequentialAnimation {
                running: loader.grow && loader.visible
                PauseAnimation { duration: 120 * blot.index }
                SequentialAnimation {
                    loops: Animation.Infinite
                    NumberAnimation { target: blot; property: "swing"; to: 1; duration: 1100; easing.type: Easing.OutQuad }
                    NumberAnimation { target: blot; property: "swing"; to: 0; duration: 1100; easing.type: Easing.InQuad }
                }
            }
        }
    }
}
