// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// "Guiding to <destination>" with "Back to route" on a glass capsule: shown on the other tabs
// while guidance runs; a tap leads back to the navigate tab.
PressableButton {
    id: pill

    property string destination
    signal activated()

    onClicked: activated()
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Guidance to ") + destination + qsTr(" is running")
    Accessible.description: qsTr("Opens the route")

    background: GlassCapsule {}
    contentItem: Item {
        implicitHeight: row.implicitHeight + 24
        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            AppIcon {
                name: "location.north.line.fill"
                size: 15
                color: AppPalette.accentStrong
            }
            Text {
                width: row.width - x - back.implicitWidth - 18
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: qsTr("Guiding to ") + pill.destination
                color: AppPalette.textPrimary
                font: AppFonts.subheadline
                Accessible.ignored: true
            }
        }
        Text {
            id: back
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Back to route")
            textFormat: Text.PlainText
            color: AppPalette.accentStrong
            font: AppFonts.footnote
            Accessible.ignored: true
        }
    }
}
