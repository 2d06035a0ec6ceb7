// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The socials tab until its screens exist: the title and what will be here.
Item {
    id: socials
    objectName: "socialsView"

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        ScreenTitle {
            width: parent.width
            text: qsTr("Socials")
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Friends, groups and group lunch are not on screen yet.")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
    }
}
