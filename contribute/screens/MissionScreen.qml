// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Contribute

// The guided walk, full screen, from planning to the summary: a header with the walk's title
// (and while recording the progress, the time left and the stop button; otherwise the close
// button); below it by phase the planning placeholder, the briefing with the walk map and
// "Start walk", the walk itself (map or camera path with the status pills, the stop card, the
// tour feedback, the big button, "Missed it", "Undo", "Can't get there"), or the summary. The
// stop dialog and the blocked-passage sheet sit over it. Everything it shows comes from
// `MissionScreenModel`; `closed()` leaves it.
Rectangle {
    id: mission
    objectName: "missionScreen"

    required property ContributeScreen screen
    signal closed()

    readonly property MissionScreenModel model: model
    // The controller's phase: 0 idle, 1 loading, 2 ready, 3 recording, 4 finishing, 5 finished.
    readonly property int phase: model.phase
    readonly property bool recording: phase === 3

    color: AppPalette.background

    MissionScreenModel {
        id: model
        screen: mission.screen
        dark: AppPalette.dark
        parchment: AppPalette.parchment
    }

    function boldFont(base) {
        return Qt.font({ family: base.family, pixelSize: base.pixelSize, weight: Font.DemiBold })
    }

    // ---- header ----
    Rectangle {
        id: header
        objectName: "missionHeader"
        width: parent.width
        height: 52
        color: AppPalette.surface
        Row {
            x: 16
            width: parent.width - 32
            height: parent.height
            spacing: 10
            Rectangle {
                id: titleCapsule
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(titleText.implicitWidth + 20, parent.width * (mission.recording ? 0.45 : 0.8))
                height: titleText.implicitHeight + 10
                radius: height / 2
                color: AppPalette.accentTint
                Text {
                    id: titleText
                    objectName: "missionTitle"
                    anchors.centerIn: parent
                    width: parent.width - 20
                    horizontalAlignment: Text.AlignHCenter
                    text: model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: mission.boldFont(AppFonts.subheadline)
                    color: AppPalette.textPrimary
                }
            }
            Row {
                id: progress
                objectName: "missionProgress"
                visible: mission.recording
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: model.counterLabel
                Repeater {
                    model: mission.model.dots
                    Rectangle {
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: index < mission.model.done ? AppPalette.accent : AppPalette.surfaceSunken
                        Accessible.ignored: true
                    }
                }
                Text {
                    objectName: "missionCounter"
                    text: model.counterText
                    font: mission.boldFont(AppFonts.footnote)
                    color: AppPalette.textPrimary
                    Accessible.ignored: true
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                objectName: "missionTimeLeft"
                visible: mission.recording
                anchors.verticalCenter: parent.verticalCenter
                text: model.timeLeftText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            AppIcon {
                objectName: "missionStop"
                visible: mission.recording
                name: "stop.circle.fill"
                size: 26
                color: AppPalette.danger
                Accessible.ignored: false
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Stop walk")
                Accessible.onPressAction: model.askStop()
                signal tapped()
                onTapped: model.askStop()
                TapHandler { onTapped: parent.tapped() }
            }
            AppIcon {
                objectName: "missionClose"
                visible: !mission.recording && mission.phase !== 4
                name: "xmark.circle.fill"
                size: 26
                color: AppPalette.textTertiary
                Accessible.ignored: false
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Close")
                Accessible.onPressAction: mission.closeWalk()
                signal tapped()
                onTapped: mission.closeWalk()
                TapHandler { onTapped: parent.tapped() }
            }
        }
    }

    // The close button drops the walk first, so a closed walk cannot be resumed.
    function closeWalk() {
        model.close()
        closed()
    }

    // ---- bodies by phase ----
    Loader {
        id: body
        objectName: "missionBody"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        // Chosen from the phase alone: a second binding such as `recording` may still hold the
        // old phase while this one runs, and "Start walk" would build the summary for a moment.
        sourceComponent: mission.phase <= 1 ? planningBody
            : mission.phase === 2 ? briefingBody
            : mission.phase === 3 ? walkBody : summaryBody
    }

    Component {
        id: planningBody
        Column {
            objectName: "missionPlanning"
            padding: 16
            spacing: 12
            Text {
                width: body.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Planning a walk near you…")
                font: AppFonts.subheadline
                color: AppPalette.textSecondary
            }
            LoadingPlaceholder {
                width: body.width - 32
                count: 2
                imageHeight: 0
            }
            ErrorPill {
                objectName: "missionPlanError"
                visible: model.message !== ""
                width: body.width - 32
                message: model.message
            }
        }
    }

    Component {
        id: briefingBody
        Flickable {
            objectName: "missionBriefing"
            contentHeight: briefing.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { }
            Column {
                id: briefing
                visible: model.hasMission
                x: 16
                width: body.width - 32
                topPadding: 16
                bottomPadding: 16
                spacing: 14
                BrandTitle {
                    width: parent.width
                    text: qsTr("Your walk")
                }
                Text {
                    objectName: "missionBriefingLine"
                    width: parent.width
                    text: model.briefingLine
                    wrapMode: Text.Wrap
                    font: AppFonts.subheadline
                    color: AppPalette.textSecondary
                }
                StatusPill {
                    objectName: "missionExplore"
                    visible: model.explore
                    width: Math.min(implicitWidth, parent.width)
                    clip: true
                    text: qsTr("This corridor isn't verified yet: tell us if it's blocked")
                    kind: StatusPill.Amber
                    systemImage: "exclamationmark.triangle.fill"
                }
                Rectangle {
                    width: parent.width
                    height: 300
                    radius: 16
                    clip: true
                    color: AppPalette.surfaceSunken
                    WalkMapSection {
                        anchors.fill: parent
                        model: mission.model
                    }
                }
                CardSurface {
                    width: parent.width
                    Column {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: [
                                { symbol: "figure.walk", text: qsTr("Start where you are. Follow the blue line on the floor map to the numbered stops.") },
                                { symbol: "hand.tap.fill", text: qsTr("Tap the big button the moment you stand at each door sign.") },
                                mission.model.arEnabled
                                    ? { symbol: "camera.viewfinder", text: qsTr("Hold the phone tilted ~45° forward so the camera sees the corridor.") }
                                    : { symbol: "iphone", text: qsTr("Hold the phone in front of you, screen up. Keep the app open.") },
                                { symbol: "exclamationmark.triangle.fill", text: qsTr("Locked door or no way through? Tap ⚠ Can't get there.") },
                            ]
                            Row {
                                required property var modelData
                                width: parent.width
                                spacing: 10
                                AppIcon {
                                    width: 22
                                    name: modelData.symbol
                                    color: AppPalette.accent
                                }
                                Text {
                                    width: parent.width - 32
                                    text: modelData.text
                                    wrapMode: Text.Wrap
                                    font: AppFonts.subheadline
                                    color: AppPalette.textPrimary
                                }
                            }
                        }
                    }
                }
                PrimaryButton {
                    objectName: "missionStart"
                    fullWidth: true
                    text: qsTr("Start walk")
                    onClicked: model.start()
                }
            }
        }
    }

    Component {
        id: walkBody
        Item {
            objectName: "missionWalk"
            Item {
                id: mapArea
                width: parent.width
                anchors.top: parent.top
                anchors.bottom: stopPanel.top
                clip: true

                Loader {
                    anchors.fill: parent
                    sourceComponent: model.arViewOn ? cameraView : mapView
                }
                Component {
                    id: mapView
                    WalkMapSection { model: mission.model }
                }
                Component {
                    id: cameraView
                    ARWalkView {
                        screen: mission.screen
                        onBack: mission.model.backToMap()
                    }
                }
                Column {
                    objectName: "missionPills"
                    x: 16
                    y: 8
                    width: parent.width - 32
                    spacing: 6
                    Repeater {
                        model: mission.model.pills
                        StatusPill {
                            required property var modelData
                            objectName: "pill_" + modelData.id
                            width: Math.min(implicitWidth, parent.width)
                            clip: true
                            text: modelData.text
                            systemImage: modelData.symbol
                            kind: modelData.kind === "red" ? StatusPill.Red
                                : modelData.kind === "amber" ? StatusPill.Amber
                                : modelData.kind === "tint" ? StatusPill.Tint
                                : modelData.kind === "green" ? StatusPill.Green : StatusPill.Neutral
                            TapHandler {
                                enabled: modelData.id === "message"
                                onTapped: mission.model.dismissMessage()
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: stopPanel
                objectName: "missionStopPanel"
                width: parent.width
                anchors.bottom: actionPanel.top
                height: model.hasStop ? stopCard.implicitHeight + 32 : 0
                color: AppPalette.surface
                StopCard {
                    id: stopCard
                    x: 16
                    y: 16
                    width: parent.width - 32
                    card: mission.model.card
                    wallLeft: mission.model.wallLeft
                    wallRight: mission.model.wallRight
                }
            }

            Rectangle {
                id: actionPanel
                objectName: "missionActions"
                width: parent.width
                anchors.bottom: parent.bottom
                height: model.hasStop ? actions.implicitHeight + 22 : 0
                color: AppPalette.surface
                Column {
                    id: actions
                    visible: model.hasStop
                    x: 16
                    y: 10
                    width: parent.width - 32
                    spacing: 10
                    // A new mission gets a fresh panel.
                    Repeater {
                        model: mission.model.hasMission ? [mission.model.missionId] : []
                        TourFeedbackPanel {
                            required property string modelData
                            width: actions.width
                            screen: mission.screen
                            missionId: modelData
                            levelId: mission.model.feedbackLevelId
                            checkpoint: mission.model.nextIndex
                            startOpen: false
                        }
                    }
                    Rectangle {
                        id: bigButton
                        objectName: "missionBigButton"
                        property bool pulse: false
                        width: parent.width
                        height: Math.max(84, bigLabel.implicitHeight + 24)
                        radius: 16
                        color: mission.model.nearStop ? AppPalette.success : AppPalette.accent
                        Component.onCompleted: pulse = true
                        Accessible.role: Accessible.Button
                        Accessible.name: mission.model.bigButtonLabel
                        Accessible.onPressAction: mission.model.confirmNow()
                        // A tap that comes whole (the shot tool): the guarded tap.
                        signal tapped()
                        onTapped: mission.model.tap()
                        SequentialAnimation on scale {
                            running: bigButton.pulse && mission.model.nearStop && !AppMotion.reduceMotion
                            loops: Animation.Infinite
                            alwaysRunToEnd: true
                            NumberAnimation { from: 1; to: 1.03; duration: 600; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: 1.03; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                        }
                        Text {
                            id: bigLabel
                            objectName: "missionBigLabel"
                            anchors.centerIn: parent
                            width: parent.width - 24
                            horizontalAlignment: Text.AlignHCenter
                            text: mission.model.bigButtonLabel
                            textFormat: Text.PlainText
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 13
                            font.family: AppFonts.textFamily
                            font.pixelSize: 22
                            font.weight: Font.Bold
                            color: AppPalette.onAccent
                        }
                        MouseArea {
                            anchors.fill: parent
                            property point start
                            onPressed: mouse => { start = Qt.point(mouse.x, mouse.y); mission.model.pressBegan() }
                            onPositionChanged: mouse => mission.model.pressMoved(
                                Math.hypot(mouse.x - start.x, mouse.y - start.y))
                            onReleased: mission.model.pressEnded()
                            onCanceled: mission.model.pressCancelled()
                        }
                    }
                    Item {
                        width: parent.width
                        height: missed.implicitHeight
                        Text {
                            id: missed
                            objectName: "missionMissed"
                            x: 4
                            text: qsTr("Missed it")
                            font: mission.boldFont(AppFonts.subheadline)
                            color: AppPalette.amber
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: mission.model.missed()
                            signal tapped()
                            onTapped: mission.model.missed()
                            TapHandler { onTapped: parent.tapped() }
                        }
                        Text {
                            objectName: "missionUndo"
                            anchors.horizontalCenter: parent.horizontalCenter
                            enabled: mission.model.canUndo
                            text: qsTr("Undo")
                            font: mission.boldFont(AppFonts.subheadline)
                            color: enabled ? AppPalette.accent : AppPalette.textTertiary
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: if (enabled) mission.model.undo()
                            signal tapped()
                            onTapped: mission.model.undo()
                            TapHandler { onTapped: parent.tapped() }
                        }
                        Row {
                            objectName: "missionCantGetThere"
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            spacing: 4
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Can't get there")
                            Accessible.onPressAction: mission.model.cantGetThere()
                            signal tapped()
                            onTapped: mission.model.cantGetThere()
                            AppIcon {
                                name: "exclamationmark.triangle.fill"
                                size: 15
                                color: AppPalette.danger
                            }
                            Text {
                                text: qsTr("Can't get there")
                                font: mission.boldFont(AppFonts.subheadline)
                                color: AppPalette.danger
                            }
                            TapHandler { onTapped: parent.tapped() }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: summaryBody
        ContributeSummaryView {
            objectName: "missionSummary"
            screen: mission.screen
            onClosed: mission.closed()
        }
    }

    ConfirmationDialog {
        objectName: "missionStopDialog"
        open: model.confirmStop
        title: qsTr("Stop this walk?")
        message: qsTr("Everything up to your last checkpoint still helps.")
        confirmText: qsTr("Stop and upload what I walked")
        cancelText: qsTr("Keep going")
        onConfirmed: model.stopAndUpload()
        onCancelled: model.keepGoing()
    }

    BlockedSheet {
        anchors.fill: parent
        screen: mission.screen
        open: model.showBlocked
        onCloseRequested: model.showBlocked = false
    }
}
