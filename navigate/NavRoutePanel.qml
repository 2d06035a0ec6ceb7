// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Navigate

// The bottom sheet of a planned route. Collapsed: how long and how far, the warnings, a failed
// re-plan and "Start". Half: the arrival time, the stairs-or-lift choice, the step on the floor
// the map shows, step-free, the steps button and the two report buttons. Full: every step; a
// step on another floor shows that floor. The resting heights come from the measured header,
// summary and step list (`NavRoutePanelHeights`); each part reports its height from its own
// change handler, so no binding runs in a circle. Every action is a call on the models.
DraggableSheet {
    id: sheet
    objectName: "routePanel"

    required property var navModel
    required property var routeModel
    property real availableHeight: 800
    readonly property alias heights: panelHeights
    readonly property alias verticalMenu: verticalChip.menu

    NavRoutePanelHeights {
        id: panelHeights
        availableHeight: sheet.availableHeight
    }

    detent: PanelDetent.Collapsed
    collapsedHeight: panelHeights.collapsed
    halfHeight: panelHeights.half
    fullHeight: panelHeights.full
    resizeLabel: qsTr("Resize route panel")
    fill: AppPalette.surface
    scrollsOnlyWhenFull: false
    scrollKey: sheet.routeModel.destinationTitle
    fillExtendsBelow: true

    header: Component {
        // The sheet's loader gives its item the sheet's whole width: the padded column sits
        // inside a holder, else it would reach 16 points past the right edge.
        Item {
            implicitHeight: header.height
            Column {
                id: header
                objectName: "routePanelHeader"
                x: 16
                width: sheet.width - 32
                spacing: 10
                topPadding: 6
                bottomPadding: 10
                onHeightChanged: panelHeights.reportHeader(height)
                Component.onCompleted: panelHeights.reportHeader(height)

                Item {
                    width: parent.width
                    height: Math.max(duration.implicitHeight, pill.implicitHeight)
                    Row {
                        spacing: 8
                        Text {
                            id: duration
                            objectName: "routeDuration"
                            text: sheet.routeModel.durationText
                            textFormat: Text.PlainText
                            font: ThemeStore.marauder ? AppFonts.screenTitleParchment : AppFonts.screenTitle
                            color: AppPalette.textPrimary
                        }
                        Text {
                            objectName: "routeDistance"
                            anchors.baseline: duration.baseline
                            text: "(" + sheet.routeModel.distanceText + ")"
                            textFormat: Text.PlainText
                            font: AppFonts.subheadline
                            color: AppPalette.textSecondary
                        }
                    }
                    StatusPill {
                        id: pill
                        objectName: "routeSourcePill"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.routeModel.viaServer ? qsTr("Server route") : qsTr("On device")
                        kind: sheet.routeModel.viaServer ? StatusPill.Neutral : StatusPill.Tint
                        systemImage: sheet.routeModel.viaServer ? "" : "lock.fill"
                    }
                }
                Repeater {
                    model: sheet.routeModel.headerWarnings
                    NavRouteWarningRow {
                        required property string modelData
                        objectName: "headerWarning"
                        width: header.width
                        text: modelData
                    }
                }
                NavRouteWarningRow {
                    objectName: "routeErrorRow"
                    width: parent.width
                    visible: sheet.navModel.routeError !== ""
                    text: sheet.navModel.routeError
                }
                C.ProgressBar {
                    objectName: "routeProgress"
                    width: parent.width
                    visible: sheet.navModel.routeLoading
                    indeterminate: true
                    Accessible.ignored: true
                }
                PrimaryButton {
                    fullWidth: true
                    text: qsTr("Start")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.description: qsTr("Starts live guidance that follows your position")
                    onClicked: sheet.navModel.startGuidance()
                }
            }
        }
    }

    // The summary section (the sheet's content column brings the side margins).
    Column {
        id: summary
        objectName: "routeSummary"
        width: parent.width
        spacing: 12
        onHeightChanged: panelHeights.reportSummary(height)
        Component.onCompleted: panelHeights.reportSummary(height)

        Repeater {
            model: sheet.routeModel.moreWarnings
            NavRouteWarningRow {
                required property string modelData
                objectName: "moreWarning"
                width: summary.width
                text: modelData
            }
        }

        Item {
            width: parent.width
            height: Math.max(arrival.implicitHeight, verticalChip.visible ? verticalChip.height : 0)
            Text {
                id: arrival
                objectName: "routeArrival"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: sheet.routeModel.arrivalText
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            NavRouteVerticalChip {
                id: verticalChip
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !sheet.routeModel.stepFree
                navModel: sheet.navModel
                routeModel: sheet.routeModel
            }
        }

        NavRouteStepRow {
            objectName: "shownFloorStep"
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            visible: sheet.routeModel.summaryStep >= 0
            highlighted: true
            step: sheet.routeModel.summaryStep >= 0 ? sheet.routeModel.steps[sheet.routeModel.summaryStep] : ({})
        }

        Item {
            width: parent.width
            height: Math.max(stepFreeSwitch.implicitHeight, stepFreeLabel.implicitHeight)
            Row {
                id: stepFreeLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "figure.roll"
                    color: AppPalette.textPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Step-free route")
                    textFormat: Text.PlainText
                    font: AppFonts.scaled(AppFonts.textFamily, 15, Font.DemiBold)
                    color: AppPalette.textPrimary
                }
            }
            C.Switch {
                id: stepFreeSwitch
                objectName: "stepFreeSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: sheet.routeModel.stepFree
                palette.highlight: AppPalette.accent
                Accessible.role: Accessible.CheckBox
                Accessible.name: qsTr("Step-free route")
                Accessible.description: qsTr("Avoids stairs and steps. Re-routes straight away.")
                onToggled: {
                    sheet.routeModel.setStepFree(checked)
                    // The model decides; without an app model the switch shows off again.
                    checked = Qt.binding(function () { return sheet.routeModel.stepFree })
                }
            }
        }

        SecondaryButton {
            objectName: "stepsButton"
            fullWidth: true
            visible: sheet.routeModel.stepCount > 0
            text: sheet.detent === PanelDetent.Full ? qsTr("Hide steps")
                                                    : qsTr("All steps (%1)").arg(sheet.routeModel.stepCount)
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: sheet.detent === PanelDetent.Full ? qsTr("Shows less of the route panel")
                                                                      : qsTr("Lists every step of the route")
            onClicked: sheet.controller.moveTo(sheet.detent === PanelDetent.Full ? PanelDetent.Half : PanelDetent.Full)
        }

        SecondaryButton {
            fullWidth: true
            text: qsTr("Not possible here")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: qsTr("Tap the route where you can't pass; your route then avoids that spot")
            onClicked: sheet.routeModel.notPossibleHere()
        }

        PressableButton {
            width: parent.width
            implicitHeight: 44
            focusPolicy: Qt.NoFocus
            contentItem: Text {
                text: qsTr("Report a problem with this route")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: AppFonts.captionLabel
                color: AppPalette.accentStrong
                wrapMode: Text.Wrap
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Report a problem with this route")
            Accessible.description: qsTr("Tell us about a locked door, stairs or a path that doesn't exist")
            onClicked: sheet.routeModel.reportProblem()
        }
    }

    Item {
        width: 1
        height: 14
        visible: stepList.visible
    }

    // The step list.
    Column {
        id: stepList
        objectName: "routeStepList"
        width: parent.width
        visible: sheet.routeModel.stepCount > 0
        onHeightChanged: if (visible) panelHeights.reportSteps(height)
        onVisibleChanged: if (visible) panelHeights.reportSteps(height)

        ThemedDivider { width: parent.width }
        Repeater {
            model: sheet.routeModel.steps
            Column {
                id: stepItem
                required property var modelData
                required property int index
                width: stepList.width
                PressableButton {
                    objectName: "routeStep"
                    width: parent.width
                    focusPolicy: Qt.NoFocus
                    topPadding: 6
                    bottomPadding: 6
                    contentItem: NavRouteStepRow {
                        width: stepItem.width
                        step: stepItem.modelData
                        highlighted: stepItem.index === sheet.routeModel.listedStep
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: stepItem.modelData.text + (stepItem.modelData.levelLine !== ""
                                                                ? ", " + stepItem.modelData.levelLine : "")
                    Accessible.description: qsTr("Shows this step's floor on the map")
                    onClicked: sheet.routeModel.selectStep(stepItem.index)
                }
                ThemedDivider {
                    x: 44
                    width: parent.width - 44
                    visible: stepItem.index < sheet.routeModel.stepCount - 1
                }
            }
        }
    }
}
