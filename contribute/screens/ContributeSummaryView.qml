// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// The end of a walk: while it uploads a notice; then thanks, the server's summary, a note to
// the map team about the walk, four counts, the leaderboard and "Another walk" / "Done".
// `closed()` after "Done", for the walk screen that shows it.
Flickable {
    id: view

    required property ContributeScreen screen
    // The controller's phase: 2 ready, 3 recording, 4 finishing, 5 finished.
    readonly property var controller: screen.controller
    readonly property bool finishing: controller.phase === 4
    readonly property bool finished: controller.phase === 5
    // Named so that no screen's id is shadowed: a binding on this view, such as
    // `screen: freeScan.screen` in the free scan's screen, sees this view's properties first.
    readonly property bool endedFreeScan: controller.freeLevelId !== ""
    signal closed()

    contentHeight: column.height
    clip: true

    Column {
        id: column
        x: 16
        width: view.width - 32
        topPadding: 16
        bottomPadding: 16
        spacing: 14

        Column {
            visible: view.finishing
            width: parent.width
            topPadding: 24
            spacing: 12
            Text {
                text: qsTr("Uploading your walk…")
                font: AppFonts.buttonLabel
                color: AppPalette.textPrimary
            }
            LoadingPlaceholder { width: parent.width; count: 2; imageHeight: 0 }
        }
        Column {
            visible: !view.finishing
            width: parent.width
            spacing: 6
            topPadding: 16
            AppIcon { name: "checkmark.seal.fill"; size: 48; color: AppPalette.success }
            ScreenTitle { text: qsTr("Thank you!") }
            Text {
                objectName: "summaryLine"
                width: parent.width
                text: view.screen.summaryLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.subheadline
                color: AppPalette.textSecondary
            }
        }
        Loader {
            width: parent.width
            active: view.finished && view.controller.hasMission
            sourceComponent: TourFeedbackPanel {
                screen: view.screen
                missionId: view.controller.missionId
                levelId: view.controller.currentCheckpoint.levelId || ""
            }
        }
        Row {
            id: tiles
            width: parent.width
            spacing: 10
            readonly property real tileWidth: (width - 3 * spacing) / 4
            Repeater {
                model: [
                    { value: String(view.controller.tappedCount), label: view.screen.firstTileLabel },
                    { value: String(view.controller.skippedCount), label: qsTr("missed") },
                    { value: String(view.controller.reportsCount), label: qsTr("reports") },
                    { value: view.controller.startedAt, label: qsTr("time") }
                ]
                Rectangle {
                    required property var modelData
                    required property int index
                    width: tiles.tileWidth
                    height: tile.implicitHeight + 20
                    radius: 12
                    color: AppPalette.surfaceSunken
                    Column {
                        id: tile
                        anchors.centerIn: parent
                        spacing: 2
                        Text {
                            objectName: "tileValue_" + index
                            anchors.horizontalCenter: parent.horizontalCenter
                            // The time is read when the tile is drawn; it does not tick.
                            text: index === 3 ? view.screen.elapsedText() : modelData.value
                            font: AppFonts.buttonLabel
                            color: AppPalette.textPrimary
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.label
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }
        }
        LeaderboardList {
            visible: view.screen.leaderboard.length > 0
            width: parent.width
            entries: view.screen.leaderboard
            limit: 10
        }
        PrimaryButton {
            objectName: "anotherButton"
            visible: view.finished
            fullWidth: true
            width: parent.width
            text: view.endedFreeScan ? qsTr("Another free scan") : qsTr("Another walk")
            onClicked: view.screen.another()
        }
        SecondaryButton {
            objectName: "summaryDone"
            visible: view.finished
            fullWidth: true
            width: parent.width
            text: qsTr("Done")
            // The walk screen hears "closed" first: dropping the walk changes the phase, and the
            // screen's loader then lets this view go, with its handlers, before a later signal.
            onClicked: {
                const screen = view.screen
                view.closed()
                screen.done()
            }
        }
    }
}
