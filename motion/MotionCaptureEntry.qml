// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The "Improve accuracy" entry as the app fills it: its lifts-and-stairs row opens the
// measuring screen in place; the way back is hidden while a ride records (closing the sheet
// still stops and saves it).
Item {
    id: entry

    property bool measuring: false

    width: parent ? parent.width : 390
    implicitHeight: measuring ? 760 : list.implicitHeight

    Column {
        id: list
        visible: !entry.measuring
        width: parent.width
        spacing: 12
        padding: 16
        ScreenTitle { text: qsTr("Improve accuracy") }
        Rectangle {
            objectName: "liftsAndStairsRow"
            width: list.width - 32
            height: 56
            radius: 12
            color: AppPalette.surface
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 10
                AppIcon { name: "record.circle"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Lifts and stairs")
                    color: AppPalette.textPrimary
                    font: AppFonts.body
                }
            }
            TapHandler { onTapped: entry.measuring = true }
        }
    }
    Loader {
        id: measure
        active: entry.measuring
        anchors.fill: parent
        sourceComponent: Column {
            Text {
                objectName: "measureBack"
                visible: capture.canLeave
                height: 32
                leftPadding: 16
                verticalAlignment: Text.AlignVCenter
                text: qsTr("‹ Improve accuracy")
                color: AppPalette.accent
                font: AppFonts.body
                TapHandler { onTapped: entry.measuring = false }
            }
            MotionCaptureView {
                id: capture
                width: entry.width
                height: entry.height - 32
            }
        }
    }
}
