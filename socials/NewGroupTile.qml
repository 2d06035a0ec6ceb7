// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// "New group": a dashed outline around a plus and the label; a tap asks for the editor of a new
// group (`clicked`).
PressableButton {
    id: control
    objectName: "newGroupTile"

    implicitHeight: 64
    Accessible.role: Accessible.Button
    Accessible.name: label.text

    contentItem: Item {}
    background: Item {
        DashedOutlineItem {
            anchors.fill: parent
            radius: 16
            lineWidth: 1.5
            dash: 6
            color: AppPalette.accent
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "plus"
                size: 17
                color: AppPalette.accentStrong
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("New group")
                textFormat: Text.PlainText
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.accentStrong
                Accessible.ignored: true
            }
        }
    }
}
