// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The primary button of the sign-in screens, full width: while `busy` a spinner leads the
// label. Its accessible name is the label, so tests and screen readers hear what it says.
PrimaryButton {
    id: button

    property bool busy: false

    fullWidth: true
    Accessible.name: text

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                color: button.foreground
            }
            Text {
                objectName: "label"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.foreground
                textFormat: Text.PlainText
            }
        }
    }
}
