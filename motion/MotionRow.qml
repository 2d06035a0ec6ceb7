// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A form row: the label on the left, its control on the right.
Item {
    id: row

    property string label
    default property alias control: slot.data

    width: parent ? parent.width : 0
    height: Math.max(label.implicitHeight, slot.childrenRect.height, 36)

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: AppPalette.textPrimary
        font: AppFonts.body
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
