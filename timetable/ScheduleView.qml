// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The schedule tab until its screen exists: the title and what will be here.
Item {
    id: schedule
    objectName: "scheduleView"

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        ScreenTitle {
            width: parent.width
            text: qsTr("Schedule")
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("The week's lectures are not on screen yet.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
    }
}
