// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Motion

// "Measure lift / stairs": one scrolling grouped list. Before a ride the setup form and the
// start button; during a ride the live panel, the mark buttons and the stop button; then the
// last saved file and the past recordings. The controller holds the logic; this only binds.
// `canLeave` tells the host to hide its way back while recording.
Rectangle {
    id: view

    readonly property alias screen: controller
    readonly property bool canLeave: controller.canLeave
    readonly property bool recording: controller.ready && controller.recorder.isRecording

    color: AppPalette.background
    implicitWidth: 390
    implicitHeight: 844

    MotionCaptureScreen {
        id: controller
        showing: view.visible
    }

    function tint(token) {
        return AppPalette[token] !== undefined ? AppPalette[token] : AppPalette.accent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: list.height + 48
        clip: true

        Column {
            id: list
            x: 16
            y: 12
            width: scroller.width - 32
            spacing: 8

            ScreenTitle { text: qsTr("Measure lift / stairs") }

            // ---- Setup ----
            MotionSection {
                visible: !view.recording
                title: qsTr("Setup")
                footer: qsTr("Records barometer, motion (50 Hz), steps, heading, beacons, GPS and the app's fused position. Keep the app in the foreground while measuring.")

                MotionRow {
                    label: qsTr("Kind")
                    SegmentedControl {
                        objectName: "kindChoice"
                        width: 200
                        options: [{ "value": "lift", "text": qsTr("Lift") }, { "value": "stairs", "text": qsTr("Stairs") }]
                        value: controller.kind
                        onActivated: (value) => controller.kind = value
                    }
                }
                MotionRow {
                    label: qsTr("Building")
                    TextField {
                        objectName: "buildingField"
                        width: 200
                        font: AppFonts.body
                        horizontalAlignment: TextInput.AlignRight
                        placeholderText: controller.defaultBuilding
                        text: controller.building
                        inputMethodHints: Qt.ImhUppercaseOnly
                        onTextEdited: controller.building = text
                        onAccepted: controller.submitBuilding()
                    }
                }
                MotionRow {
                    label: qsTr("Start floor")
                    MotionMenu {
                        objectName: "fromMenu"
                        options: controller.levels
                        textRole: "name"
                        current: controller.fromLevel
                        onChosen: (id) => controller.fromLevel = id
                    }
                }
                MotionRow {
                    label: qsTr("Target floor")
                    MotionMenu {
                        objectName: "toMenu"
                        options: controller.levels
                        textRole: "name"
                        current: controller.toLevel
                        onChosen: (id) => controller.toLevel = id
                    }
                }
                MotionRow {
                    label: controller.unitChoiceTitle
                    MotionMenu {
                        objectName: "unitMenu"
                        options: controller.unitOptions
                        textRole: "label"
                        current: controller.unitId
                        onChosen: (id) => controller.unitId = id
                    }
                }
                BusyIndicator {
                    visible: controller.loadingUnits
                    running: visible
                    height: visible ? 32 : 0
                }
                TextField {
                    objectName: "noteField"
                    width: parent.width
                    font: AppFonts.body
                    placeholderText: qsTr("Note (e.g. %1 H 35 lift, crowded)").arg(controller.defaultBuilding)
                    text: controller.note
                    onTextEdited: controller.note = text
                }
                Text {
                    objectName: "setupError"
                    visible: controller.setupError !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: controller.setupError
                    color: AppPalette.danger
                    font: AppFonts.footnote
                }
            }
            MotionButton {
                objectName: "startButton"
                visible: !view.recording
                enabled: controller.canStart
                prominent: true
                tint: AppPalette.danger
                iconName: "record.circle"
                text: qsTr("Start recording")
                onClicked: controller.startRecording()
            }

            // ---- Recording ----
            MotionSection {
                visible: view.recording
                title: qsTr("Live")
                Repeater {
                    model: controller.liveRows
                    delegate: Item {
                        required property var modelData
                        width: parent ? parent.width : 0
                        height: 22
                        Text {
                            text: modelData.label
                            color: AppPalette.textSecondary
                            font.family: "monospace"
                            font.pixelSize: AppFonts.body.pixelSize > 0 ? AppFonts.body.pixelSize : 16
                        }
                        Text {
                            anchors.right: parent.right
                            objectName: "live-" + modelData.label
                            text: modelData.value
                            color: AppPalette.textPrimary
                            font.family: "monospace"
                            font.pixelSize: AppFonts.body.pixelSize > 0 ? AppFonts.body.pixelSize : 16
                        }
                    }
                }
                Text {
                    objectName: "rideError"
                    visible: controller.rideError !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: controller.rideError
                    color: AppPalette.danger
                    font: AppFonts.footnote
                }
                Text {
                    objectName: "backgroundWarning"
                    visible: view.recording && controller.recorder.backgroundedWhileRecording
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("App went to background — sensors may have paused. Consider redoing this run.")
                    color: AppPalette.amber
                    font: AppFonts.footnote
                }
            }
            MotionSection {
                visible: view.recording
                title: qsTr("Marks")
                Repeater {
                    model: controller.markButtons
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "mark-" + modelData.title
                        width: parent ? parent.width : 0
                        height: 56
                        radius: 12
                        color: view.tint(modelData.tint)
                        Text {
                            anchors.centerIn: parent
                            text: modelData.title
                            color: AppPalette.onAccent
                            font: AppFonts.scaled(AppFonts.textFamily, 20, Font.Bold)
                        }
                        TapHandler { onTapped: controller.mark(modelData.label, modelData.toTarget) }
                    }
                }
            }
            MotionButton {
                objectName: "stopButton"
                visible: view.recording
                tint: AppPalette.danger
                iconName: "stop.circle"
                text: qsTr("Stop & save")
                onClicked: controller.stopRecording()
            }

            // ---- Saved ----
            MotionSection {
                visible: !view.recording && controller.lastSaved !== ""
                title: qsTr("Saved")
                Text {
                    objectName: "savedStatus"
                    text: controller.lastSavedStatusText
                    color: view.tint(controller.lastSavedStatusColor)
                    font: AppFonts.body
                }
                Row {
                    objectName: "shareSaved"
                    width: parent.width
                    spacing: 6
                    Accessible.role: Accessible.Button
                    Accessible.name: shareLabel.text
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "square.and.arrow.up"
                        color: AppPalette.accent
                    }
                    Text {
                        id: shareLabel
                        width: parent.width - 23
                        elide: Text.ElideMiddle
                        text: qsTr("Share %1").arg(controller.lastSavedName)
                        color: AppPalette.accent
                        font: AppFonts.body
                    }
                    TapHandler { onTapped: controller.shareRecording(controller.lastSaved) }
                }
            }

            // ---- Past recordings ----
            MotionSection {
                title: qsTr("Past recordings")
                Text {
                    objectName: "noneYet"
                    visible: controller.recordings.count === 0
                    text: qsTr("None yet")
                    color: AppPalette.textSecondary
                    font: AppFonts.body
                }
                Text {
                    objectName: "deleteError"
                    visible: controller.deleteError !== ""
                    text: controller.deleteError
                    color: AppPalette.danger
                    font: AppFonts.footnote
                }
                Repeater {
                    model: controller.recordings
                    delegate: RecordingRow {
                        width: parent ? parent.width : 0
                        onShare: controller.shareRecording(path)
                        onRemove: controller.deleteRecording(index)
                    }
                }
            }
        }
    }
}
