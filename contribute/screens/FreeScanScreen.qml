// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Contribute

// The free scan, full screen: a header with the floor and, while recording, the elapsed time
// and a stop button; the floor map with the taps, the status pills and the floor chip; the
// tiles, the instruction, "Undo last tap", "Stop" and "Finish and upload"; the summary once the
// scan ends. Everything it shows comes from `FreeScanModel`; `closed()` leaves it.
Rectangle {
    id: freeScan
    objectName: "freeScanScreen"

    required property ContributeScreen screen
    signal closed()

    readonly property FreeScanModel model: model
    color: AppPalette.background

    FreeScanModel {
        id: model
        screen: freeScan.screen
        dark: AppPalette.dark
        parchment: AppPalette.parchment
    }

    Rectangle {
        id: header
        width: parent.width
        height: 52
        color: AppPalette.surface
        Rectangle {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: headerLabel.implicitWidth + 20
            height: headerLabel.implicitHeight + 8
            radius: height / 2
            color: AppPalette.surfaceSunken
            Text {
                id: headerLabel
                objectName: "freeScanHeader"
                anchors.centerIn: parent
                text: model.headerText
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textPrimary
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            visible: model.recording
            Text {
                objectName: "freeScanElapsed"
                anchors.verticalCenter: parent.verticalCenter
                text: model.elapsedText
                font.family: AppFonts.textFamily
                font.pixelSize: Math.round(15 * AppFonts.textScale)
                color: AppPalette.textSecondary
            }
            RoundIconButton {
                objectName: "freeScanFinishButton"
                systemImage: "stop.circle.fill"
                size: 36
                Accessible.name: qsTr("Finish free scan")
                tapAction: () => model.askFinish()
            }
        }
    }

    Item {
        id: recordingLayout
        visible: model.recording
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Item {
            id: mapArea
            width: parent.width
            anchors.top: parent.top
            anchors.bottom: panel.top

            ContributeMapView {
                id: map
                objectName: "freeScanMap"
                anchors.fill: parent
                content: model.mapContent
                units: model.units
                unitsRevision: model.unitsRevision
                follow: false
                overviewRequest: model.overviewRequest
                tapEnabled: true
                dark: AppPalette.dark
                parchment: AppPalette.parchment
                onMapTapped: (lon, lat) => model.tapMap(lon, lat)
            }
            Column {
                objectName: "freeScanPills"
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 6
                Repeater {
                    model: freeScan.model.pills
                    StatusPill {
                        required property var modelData
                        // A long warning is cut at the map's edge rather than running off it.
                        width: Math.min(implicitWidth, parent.width)
                        clip: true
                        text: modelData.text
                        systemImage: modelData.symbol
                        kind: modelData.kind === "red" ? StatusPill.Red
                            : modelData.kind === "amber" ? StatusPill.Amber
                            : modelData.kind === "tint" ? StatusPill.Tint
                            : modelData.kind === "green" ? StatusPill.Green : StatusPill.Neutral
                    }
                }
            }
            Rectangle {
                objectName: "freeScanFloorChip"
                x: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                width: chipRow.implicitWidth + 20
                height: chipRow.implicitHeight + 10
                radius: height / 2
                color: AppPalette.surface
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        anchors.baseline: floorText.baseline
                        text: qsTr("Floor")
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                    Text {
                        id: floorText
                        text: model.floorName
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.accentStrong
                    }
                }
            }
            RoundIconButton {
                objectName: "freeScanShowAll"
                visible: model.showAllTaps
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                size: 40
                systemImage: "arrow.up.left.and.arrow.down.right"
                Accessible.name: qsTr("Show all taps")
                tapAction: () => model.showAll()
            }
        }

        Rectangle {
            id: panel
            width: parent.width
            anchors.bottom: parent.bottom
            height: panelColumn.implicitHeight + 32
            color: AppPalette.surface
            Column {
                id: panelColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 10
                    readonly property real tileWidth: (width - 20) / 3
                    StatTile {
                        objectName: "tileTaps"
                        width: parent.tileWidth
                        value: String(model.taps)
                        label: qsTr("taps")
                        symbol: "hand.tap.fill"
                    }
                    StatTile {
                        objectName: "tileBeacons"
                        width: parent.tileWidth
                        value: String(model.beaconsNow)
                        label: qsTr("beacons now")
                        symbol: "dot.radiowaves.left.and.right"
                    }
                    StatTile {
                        objectName: "tileStretch"
                        width: parent.tileWidth
                        value: model.lastStretchText
                        label: qsTr("last stretch")
                        symbol: "ruler"
                    }
                }
                Text {
                    width: parent.width
                    text: qsTr("Tap your spot on the map every 5–10 m and at every turn, at things you can recognise on the map (doors, pillars, shelf ends). Stay on this floor and walk at a normal pace.")
                    wrapMode: Text.Wrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
                Item {
                    width: parent.width
                    height: undoButton.implicitHeight
                    SecondaryButton {
                        id: undoButton
                        objectName: "freeScanUndo"
                        text: qsTr("Undo last tap")
                        enabled: model.canUndo
                        onClicked: model.undo()
                    }
                    SecondaryButton {
                        objectName: "freeScanStop"
                        anchors.right: parent.right
                        text: qsTr("Stop")
                        palette.buttonText: AppPalette.danger
                        onClicked: model.stop()
                    }
                }
                PrimaryButton {
                    objectName: "freeScanFinish"
                    width: parent.width
                    fullWidth: true
                    text: qsTr("Finish and upload")
                    enabled: model.canFinish
                    onClicked: model.askFinish()
                }
            }
        }
    }

    Loader {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: model.ended
        sourceComponent: ContributeSummaryView {
            screen: freeScan.screen
            onClosed: freeScan.closed()
        }
    }

    ConfirmationDialog {
        objectName: "freeScanFinishDialog"
        open: model.confirmStop
        title: qsTr("Finish this free scan?")
        message: qsTr("Everything between your taps is used.")
        confirmText: qsTr("Finish and upload")
        cancelText: qsTr("Keep scanning")
        onConfirmed: model.confirmFinish()
        onCancelled: model.keepScanning()
    }
}
