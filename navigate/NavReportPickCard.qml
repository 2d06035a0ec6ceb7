// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// Over the map while the user picks the spot of a route problem: what to do, and Cancel (back to
// the report, or the end of a one-tap report without a spot). The tap on the route itself goes
// to the map.
Item {
    id: card
    objectName: "reportPickCard"

    required property NavigateModel model

    implicitHeight: Math.max(36, texts.implicitHeight, cancel.implicitHeight) + 32
    height: implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Tap the route where the problem is")

    GlassCard { anchors.fill: parent }
    Rectangle {
        id: symbol
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 18
        color: AppPalette.amberTint
        AppIcon {
            anchors.centerIn: parent
            name: "hand.tap.fill"
            size: 16
            color: AppPalette.amber
        }
    }
    Column {
        id: texts
        anchors.left: symbol.right
        anchors.leftMargin: 12
        anchors.right: cancel.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: qsTr("Tap the route where the problem is")
            textFormat: Text.PlainText
            font.family: AppFonts.textFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: qsTr("Switch floors if the problem is on another floor.")
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
    }
    SecondaryButton {
        id: cancel
        objectName: "reportPickCancel"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Cancel")
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Cancel")
        Accessible.description: qsTr("Stops picking the spot")
        onClicked: card.model.cancelReportPick()
    }
}
