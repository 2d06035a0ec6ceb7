// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// In place of the bottom bar once the user has arrived: the flag, "You have arrived", the
// destination and "Done", which closes the route after a light tap.
Item {
    id: card
    objectName: "arrivalCard"

    required property NavGuidancePresenter guidance

    implicitHeight: column.implicitHeight + 32
    height: implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("You have arrived")

    SoftShadow {
        anchors.fill: fill
        radius: 20
        blur: 12
        offsetY: 6
        shadowOpacity: 0.16
    }
    Rectangle {
        id: fill
        width: parent.width
        height: parent.height + 40
        radius: 20
        color: AppPalette.surface
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: 28
            color: AppPalette.accent
            AppIcon {
                anchors.centerIn: parent
                name: "flag.checkered"
                size: 24
                color: AppPalette.onAccent
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("You have arrived")
            textFormat: Text.PlainText
            font: AppPalette.parchment ? AppFonts.screenTitleParchment : AppFonts.screenTitle
            color: AppPalette.textPrimary
        }
        Text {
            objectName: "arrivalDestination"
            visible: card.guidance.hasDestination
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.guidance.destinationTitle
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
        PrimaryButton {
            objectName: "arrivalDone"
            fullWidth: true
            text: qsTr("Done")
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Done")
            Accessible.description: qsTr("Ends the guidance and closes the route")
            onClicked: card.guidance.endRoute()
        }
    }
}
