// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The "Recenter" pill while the user has moved the map away from the own position.
PressableButton {
    id: button
    objectName: "recenterButton"

    property var tapAction: null

    implicitWidth: row.implicitWidth + 32
    implicitHeight: Math.max(44, row.implicitHeight)
    focusPolicy: Qt.NoFocus
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "location.fill"
                size: 15
                color: AppPalette.accentStrong
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Recenter")
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppPalette.accentStrong
            }
        }
    }
    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: height / 2
            blur: 5
            offsetY: 2
            shadowOpacity: 0.14
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: AppPalette.surface
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Recenter")
    Accessible.description: qsTr("Follow your position again")
    onClicked: if (typeof tapAction === "function") tapAction()
}
