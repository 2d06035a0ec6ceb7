// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The navigate tab until its screen exists: the title and what will be here.
Item {
    id: navigate
    objectName: "navigateView"

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        ScreenTitle {
            width: parent.width
            text: qsTr("Navigate")
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("The campus map, search and routes are not on screen yet.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
    }
}
