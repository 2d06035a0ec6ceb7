// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One past recording: name, size and upload status, a share button. Dragging it to the left
// reveals "Delete"; the Delete key on the focused row deletes it too.
Item {
    id: row

    required property int index
    required property string path
    required property string fileName
    required property string sizeText
    required property string statusText
    required property string statusColor

    signal share()
    signal remove()

    objectName: "recordingRow-" + index
    height: 48
    clip: true
    activeFocusOnTab: true
    Keys.onDeletePressed: row.remove()

    Rectangle {
        anchors.fill: parent
        color: AppPalette.danger
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Delete")
            color: AppPalette.onAccent
            font: AppFonts.body
        }
        TapHandler { onTapped: row.remove() }
    }
    Rectangle {
        id: face
        width: parent.width
        height: parent.height
        color: row.activeFocus ? AppPalette.surfaceSunken : AppPalette.surface
        DragHandler {
            yAxis.enabled: false
            xAxis.maximum: 0
            xAxis.minimum: -96
            onActiveChanged: if (!active) face.x = face.x < -48 ? -96 : 0
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40
            spacing: 2
            Text {
                width: parent.width
                elide: Text.ElideMiddle
                text: row.fileName
                color: AppPalette.textPrimary
                font: AppFonts.footnote
            }
            Row {
                spacing: 6
                Text { text: row.sizeText; color: AppPalette.textSecondary; font: AppFonts.caption }
                Text { text: row.statusText; color: AppPalette[row.statusColor]; font: AppFonts.caption }
            }
        }
        AppIcon {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "square.and.arrow.up"
            color: AppPalette.accent
            TapHandler { onTapped: row.share() }
        }
    }
}
