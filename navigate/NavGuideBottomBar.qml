// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The bar docked to the bottom during guidance: time and distance still to walk, the arrival
// time, the red "End" button and, while the position cannot be followed, "Next step" with a
// note on why. Its fill runs on under the bottom edge.
Item {
    id: bar
    objectName: "guideBottomBar"

    required property NavGuidancePresenter guidance

    implicitHeight: column.implicitHeight + 28
    height: implicitHeight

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
        y: 14
        width: parent.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(figures.implicitHeight, endButton.implicitHeight)

            Column {
                id: figures
                objectName: "guideFigures"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: [duration.text, distance.text, arrival.visible ? arrival.text : ""]
                    .filter(function (t) { return t !== "" }).join(", ")
                Row {
                    spacing: 6
                    Text {
                        id: duration
                        objectName: "remainingTime"
                        text: bar.guidance.durationText
                        textFormat: Text.PlainText
                        font: AppPalette.parchment ? AppFonts.screenTitleParchment : AppFonts.screenTitle
                        color: AppPalette.parchment ? AppPalette.accentStrong : AppPalette.success
                    }
                    Text {
                        id: distance
                        objectName: "remainingDistance"
                        anchors.baseline: duration.baseline
                        text: bar.guidance.distanceText
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.textSecondary
                    }
                }
                Text {
                    id: arrival
                    objectName: "arrivalLine"
                    visible: text !== ""
                    text: bar.guidance.arrivalText
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }

            PressableButton {
                id: endButton
                objectName: "endGuidance"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: endLabel.implicitWidth + 44
                implicitHeight: Math.max(44, endLabel.implicitHeight)
                focusPolicy: Qt.NoFocus
                contentItem: Item {
                    Text {
                        id: endLabel
                        anchors.centerIn: parent
                        text: qsTr("End")
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: AppPalette.danger
                }
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("End guidance")
                Accessible.description: qsTr("Stops the guidance and closes the route")
                onClicked: bar.guidance.endRoute()
            }
        }

        PrimaryButton {
            objectName: "nextStep"
            visible: bar.guidance.manualSteps
            fullWidth: true
            text: qsTr("Next step")
            contentItem: Item {
                implicitWidth: nextRow.implicitWidth
                implicitHeight: nextRow.implicitHeight
                Row {
                    id: nextRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "forward.end.fill"
                        size: 15
                        color: AppPalette.onAccent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Next step")
                        textFormat: Text.PlainText
                        font: AppFonts.buttonLabel
                        color: AppPalette.onAccent
                    }
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Next step")
            Accessible.description: qsTr("Tap when you have done the current step")
            onClicked: bar.guidance.nextStep()
        }
        Text {
            objectName: "positionNotice"
            visible: bar.guidance.manualSteps
            width: parent.width
            text: bar.guidance.positionNotice
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
