// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Hunt

// "I'm at a door": the named doors near where the user stood when the sheet opened, nearest
// first with their rough distance. Placeholders while the floor loads, then the doors or why
// there are none. A pick anchors the camera at that door (or leaves the model's note) and
// closes; "Cancel" closes without one. Room codes show as plain text.
Item {
    id: sheet
    objectName: "knownPointSheet"

    property BeaconKnownPointModel model
    signal done()

    Connections {
        target: sheet.model
        function onDoneRequested() { sheet.done() }
    }

    Item {
        id: bar
        width: parent.width
        height: 44
        Text {
            anchors.centerIn: parent
            text: qsTr("I'm at a door")
            font.family: AppFonts.buttonLabel.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
        }
        Text {
            objectName: "doorsCancel"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Cancel")
            font: AppFonts.body
            color: AppPalette.accent
            Accessible.role: Accessible.Button
            Accessible.name: text
            TapHandler { onTapped: sheet.model ? sheet.model.cancel() : sheet.done() }
        }
    }

    Flickable {
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        contentHeight: list.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: list
            x: 16
            width: parent.width - 32
            spacing: 0

            Text {
                width: parent.width
                bottomPadding: 12
                wrapMode: Text.Wrap
                text: qsTr("Stand right in front of the door, phone up, then pick it. Do this at two doors at least 3 m apart.")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }

            Rectangle {
                width: parent.width
                height: rows.height
                radius: 12
                color: AppPalette.surface
                visible: rows.height > 0
                Column {
                    id: rows
                    x: 14
                    width: parent.width - 28

                    Repeater {
                        model: sheet.model && sheet.model.loading ? 3 : 0
                        Item {
                            required property int index
                            objectName: "doorPlaceholder_" + index
                            width: rows.width
                            height: 44
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("Loading")
                            SkeletonBlock { anchors.verticalCenter: parent.verticalCenter; blockWidth: 160; blockHeight: 15; radius: 7 }
                            SkeletonBlock {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                blockWidth: 44
                                blockHeight: 12
                                radius: 7
                            }
                        }
                    }
                    Text {
                        objectName: "doorsEmpty"
                        visible: text !== ""
                        width: rows.width
                        topPadding: 12
                        bottomPadding: 12
                        wrapMode: Text.Wrap
                        text: sheet.model ? sheet.model.emptyText : ""
                        font: AppFonts.body
                        color: AppPalette.textSecondary
                    }
                    Repeater {
                        model: sheet.model && !sheet.model.loading ? sheet.model.doors : []
                        Item {
                            required property var modelData
                            required property int index
                            objectName: "doorRow_" + index
                            width: rows.width
                            height: 44
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.room + (modelData.distanceText !== "" ? ", " + modelData.distanceText : "")
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                AppIcon { name: "door.left.hand.closed"; size: 17; color: AppPalette.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    objectName: "doorRoom"
                                    text: modelData.room
                                    textFormat: Text.PlainText
                                    font: AppFonts.body
                                    color: AppPalette.textPrimary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Text {
                                objectName: "doorDistance"
                                visible: text !== ""
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.distanceText
                                font.family: AppFonts.body.family
                                font.pixelSize: AppFonts.body.pixelSize
                                color: AppPalette.textSecondary
                            }
                            Rectangle {
                                visible: index > 0
                                width: parent.width
                                height: 1
                                color: AppPalette.hairline
                            }
                            TapHandler { onTapped: sheet.model.pick(index) }
                        }
                    }
                }
            }
        }
    }
}
