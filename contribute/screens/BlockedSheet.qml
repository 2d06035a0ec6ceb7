// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Contribute

// "Can't get there": a full-height sheet with "Cancel", what is in the way (six reasons in two
// columns), an optional note and the report button, which shows a spinner and "Finding another
// way…" while the controller reroutes. Every opening starts afresh (no reason, empty note). The
// sheet closes itself once the report returned; the report itself belongs to the controller.
PresentedSheet {
    id: blocked
    objectName: "blockedSheet"

    required property ContributeScreen screen
    // Set by the sheet when it is done; the owner clears its flag.
    signal closeRequested()

    detents: [1.0]
    cornerRadius: 20
    onDismissRequested: blocked.closeRequested()

    Loader {
        id: content
        anchors.fill: parent
        active: blocked.open
        sourceComponent: Flickable {
            id: page
            contentHeight: column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator { }

            readonly property BlockedSheetModel model: sheetModel
            BlockedSheetModel {
                id: sheetModel
                objectName: "blockedSheetModel"
                screen: blocked.screen
                onFinished: blocked.closeRequested()
            }

            Column {
                id: column
                x: 16
                width: page.width - 32
                topPadding: 8
                bottomPadding: 16
                spacing: 14

                Item {
                    width: parent.width
                    height: 36
                    Text {
                        objectName: "blockedCancel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Cancel")
                        font: AppFonts.body
                        color: AppPalette.accent
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        signal tapped()
                        onTapped: blocked.closeRequested()
                        TapHandler { onTapped: parent.tapped() }
                    }
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Can't get there")
                        font: AppFonts.buttonLabel
                        color: AppPalette.textPrimary
                    }
                }
                ScreenTitle {
                    width: parent.width
                    text: qsTr("What's in the way?")
                }
                Text {
                    width: parent.width
                    text: qsTr("We'll tell the map team and find you another way from here. Everything you walked still counts.")
                    wrapMode: Text.Wrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
                Grid {
                    objectName: "blockedReasons"
                    width: parent.width
                    columns: 2
                    columnSpacing: 10
                    rowSpacing: 10
                    Repeater {
                        model: sheetModel.reasons
                        Rectangle {
                            id: tile
                            required property var modelData
                            required property int index
                            readonly property bool chosen: sheetModel.reason === index
                            objectName: "reason_" + modelData.raw
                            width: Math.max(10, (column.width - 10) / 2)
                            height: Math.max(92, tileColumn.implicitHeight + 16)
                            radius: 12
                            color: chosen ? AppPalette.accent : AppPalette.surface
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.title
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            Accessible.onPressAction: sheetModel.select(index)
                            Column {
                                id: tileColumn
                                anchors.centerIn: parent
                                width: parent.width - 16
                                spacing: 8
                                AppIcon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: tile.modelData.symbol
                                    size: 22
                                    color: tile.chosen ? AppPalette.onAccent : AppPalette.textPrimary
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: tile.modelData.title
                                    wrapMode: Text.Wrap
                                    font: AppFonts.subheadline
                                    color: tile.chosen ? AppPalette.onAccent : AppPalette.textPrimary
                                }
                            }
                            signal tapped()
                            onTapped: sheetModel.select(tile.index)
                            TapHandler { onTapped: tile.tapped() }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    // One to three lines; a longer note scrolls inside the field.
                    height: Math.min(Math.max(note.implicitHeight, note.font.pixelSize * 1.4 + 24),
                        3 * note.font.pixelSize * 1.4 + 24)
                    radius: 12
                    color: AppPalette.surface
                    ScrollView {
                        anchors.fill: parent
                        TextArea {
                            id: note
                            objectName: "blockedNote"
                            padding: 12
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            placeholderText: qsTr("Note (optional)")
                            placeholderTextColor: AppPalette.textTertiary
                            color: AppPalette.textPrimary
                            font: AppFonts.body
                            background: null
                            onTextChanged: sheetModel.note = text
                        }
                    }
                }
                PrimaryButton {
                    objectName: "blockedSubmit"
                    fullWidth: true
                    enabled: sheetModel.canSubmit
                    text: sheetModel.submitLabel
                    onClicked: sheetModel.submit()
                    Spinner {
                        objectName: "blockedSpinner"
                        visible: sheetModel.rerouting
                        width: 18
                        height: 18
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        // While rerouting the button is disabled: the spinner takes the
                        // label's ink, never white on the pale disabled fill.
                        color: parent.foreground
                    }
                }
            }
        }
    }
}
