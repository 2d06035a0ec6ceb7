// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One day of the week strip: the short weekday over the day number on a rounded tile, the
// accent fill when selected, the day number in the accent ink when it is today. Lectures leave
// no visible mark; only the spoken label says so. Tapping calls `tapAction`.
PressableButton {
    id: tile

    property string weekday
    property string number
    property string label
    property bool selected: false
    property bool isToday: false
    property var tapAction: null

    implicitHeight: column.implicitHeight + 23
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    onClicked: if (typeof tapAction === "function") tapAction()

    background: Rectangle {
        radius: 12
        color: tile.selected ? AppPalette.accent : AppPalette.surface
    }
    contentItem: Item {
        implicitHeight: column.implicitHeight + 23
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 2
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.weekday
                textFormat: Text.PlainText
                font.family: AppFonts.footnote.family
                font.pixelSize: AppFonts.footnote.pixelSize
                font.weight: Font.DemiBold
                color: tile.selected ? AppPalette.onAccent : AppPalette.textSecondary
            }
            Text {
                objectName: "dayNumber"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.number
                textFormat: Text.PlainText
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: tile.selected ? AppPalette.onAccent : tile.isToday ? AppPalette.accentDeep : AppPalette.textPrimary
            }
        }
    }
}
