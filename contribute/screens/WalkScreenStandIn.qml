// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// What covers the window during a walk until the walk screens land: a header with "Stop"
// while recording, and the summary once the walk ends. `closed()` leaves it.
Rectangle {
    id: standIn

    required property ContributeScreen screen
    property string title
    signal closed()

    // The controller's phase: 2 ready, 3 recording, 4 finishing, 5 finished.
    readonly property var controller: screen.controller
    readonly property bool ended: controller.phase === 4
        || controller.phase === 5

    color: AppPalette.background

    Item {
        id: header
        width: parent.width
        height: 56
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: standIn.title
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        SecondaryButton {
            objectName: "walkStop"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: standIn.controller.phase === 3 ? qsTr("Stop") : qsTr("Close")
            visible: !standIn.ended
            onClicked: {
                if (standIn.controller.phase === 3)
                    standIn.controller.finish("completed")
                else
                    standIn.closed()
            }
        }
    }
    Text {
        visible: !standIn.ended
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        text: standIn.controller.phase === 2
            ? qsTr("Your walk is planned. The walk screen with its map and stops comes next.")
            : qsTr("Recording. The walk screen with its map comes next.")
        wrapMode: Text.Wrap
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    Loader {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: standIn.ended
        sourceComponent: ContributeSummaryView {
            screen: standIn.screen
            onClosed: standIn.closed()
        }
    }
}
