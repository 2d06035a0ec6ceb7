// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The grabber of a draggable sheet: a capsule that stretches as the drag grows, and the one
// accessibility element through which a screen-reader user moves the sheet (activate cycles
// the detent, increment/decrement adjusts it).
Item {
    id: grabber

    required property SheetController controller
    property string resizeLabel

    implicitWidth: 70
    implicitHeight: 13

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: grabber.controller.grabberWidth
        height: grabber.controller.grabberHeight
        radius: height / 2
        color: AppPalette.hairline
    }

    Accessible.role: Accessible.Button
    Accessible.name: grabber.resizeLabel
    Accessible.description: grabber.controller.detentName
    Accessible.onPressAction: grabber.controller.cycleDetent()
    Accessible.onIncreaseAction: grabber.controller.adjust(true)
    Accessible.onDecreaseAction: grabber.controller.adjust(false)
}
