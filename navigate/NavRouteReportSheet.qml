// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Navigate

// The route problem report: the full form ("Report a problem": where, what, a note) or the
// quick form ("Not possible here": the spot, reason chips, a note), as the model's report says.
// Picking a spot hands over to the map (the sheet closes; the model opens it again with the
// spot). Cancel ends the report; a sent report closes the sheet through the model. `report` is
// the screen's report presenter; `dismiss` closes the sheet.
Item {
    id: sheet
    objectName: "routeReportSheet"

    required property NavReportPresenter report
    property var dismiss: null

    implicitHeight: parent ? parent.height : 600
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        color: AppPalette.background
    }

    // Top bar: Cancel and the inline title.
    Item {
        id: topBar
        width: parent.width
        height: 44
        Text {
            objectName: "reportTitle"
            anchors.centerIn: parent
            text: sheet.report.title
            textFormat: Text.PlainText
            font.family: AppFonts.textFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
        }
        PressableButton {
            objectName: "reportCancel"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 44
            focusPolicy: Qt.NoFocus
            contentItem: Text {
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Cancel")
                textFormat: Text.PlainText
                font: AppFonts.body
                color: AppPalette.accentStrong
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Cancel")
            Accessible.description: qsTr("Discards this report")
            onClicked: {
                sheet.report.cancel()
                if (typeof sheet.dismiss === "function")
                    sheet.dismiss()
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "reportScroll"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

        Column {
            id: form
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 18

            // ---- quick form ----
            Row {
                visible: sheet.report.quick
                width: parent.width
                spacing: 12
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    radius: 17
                    color: AppPalette.amberTint
                    AppIcon {
                        anchors.centerIn: parent
                        name: "mappin.and.ellipse"
                        size: 16
                        color: AppPalette.amber
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 46
                    spacing: 2
                    Text {
                        objectName: "spotTitle"
                        text: sheet.report.spotTitle
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    Text {
                        objectName: "spotDetail"
                        width: parent.width
                        text: sheet.report.spotDetail
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
            SecondaryButton {
                visible: sheet.report.quick
                fullWidth: true
                text: qsTr("Pick on the map instead")
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Pick on the map instead")
                Accessible.description: qsTr("Closes this form so you can tap the spot on the route")
                onClicked: sheet.report.pickSpot()
            }
            Text {
                visible: sheet.report.quick
                text: qsTr("Why?")
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Flickable {
                objectName: "reasonChips"
                visible: sheet.report.quick
                x: -16
                width: parent.width + 32
                height: chips.height
                contentWidth: chips.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                Row {
                    id: chips
                    padding: 16
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 8
                    Repeater {
                        model: sheet.report.reasons
                        ChipView {
                            required property var modelData
                            title: modelData.title
                            systemImage: modelData.symbol
                            selected: sheet.report.reason === modelData.raw
                            tapAction: function () { sheet.report.chooseReason(modelData.raw, false) }
                            Accessible.role: Accessible.Button
                            Accessible.description: qsTr("Gives this as the reason")
                            Accessible.selected: selected
                        }
                    }
                }
            }

            // ---- full form ----
            Text {
                visible: !sheet.report.quick
                text: qsTr("Where is the problem?")
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Column {
                visible: !sheet.report.quick
                width: parent.width
                spacing: 8
                NavReportChoiceCard {
                    objectName: "scopeRoute"
                    width: parent.width
                    symbol: "map"
                    title: qsTr("Whole route")
                    subtitle: qsTr("Something about this route as a whole is wrong")
                    selected: sheet.report.scope === "route"
                    hint: qsTr("Reports the route as a whole")
                    onChosen: sheet.report.chooseWholeRoute()
                }
                NavReportChoiceCard {
                    objectName: "scopeSegment"
                    width: parent.width
                    symbol: "hand.tap"
                    title: qsTr("A part of the route")
                    subtitle: sheet.report.segmentText
                    selected: sheet.report.scope === "segment"
                    hint: qsTr("Closes this form so you can tap the spot on the route")
                    onChosen: sheet.report.pickSpot()
                }
            }
            Text {
                visible: !sheet.report.quick
                text: qsTr("What's wrong?")
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Column {
                visible: !sheet.report.quick
                width: parent.width
                spacing: 8
                Repeater {
                    model: sheet.report.reasons
                    NavReportChoiceCard {
                        required property var modelData
                        width: parent.width
                        reasonRow: true
                        symbol: modelData.symbol
                        title: modelData.title
                        selected: sheet.report.reason === modelData.raw
                        hint: qsTr("Gives this as the reason")
                        onChosen: sheet.report.chooseReason(modelData.raw, true)
                    }
                }
            }
            Text {
                visible: !sheet.report.quick
                text: qsTr("Note (optional)")
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }

            // ---- both forms ----
            NavReportNoteField {
                id: note
                width: parent.width
                placeholder: sheet.report.quick ? qsTr("Note (optional), e.g. door locked after 19:00")
                                                : qsTr("e.g. door locked after 19:00")
                text: sheet.report.note
                onEdited: (text) => sheet.report.note = text
            }
            Text {
                width: parent.width
                text: sheet.report.quick
                      ? qsTr("Your route avoids this spot right away. Others are rerouted once more people confirm it.")
                      : qsTr("Reports are reviewed before the map changes. We don't share who sent them.")
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
                wrapMode: Text.Wrap
            }
            ErrorPill {
                objectName: "reportError"
                width: parent.width
                visible: sheet.report.error !== ""
                message: sheet.report.error
            }
            PrimaryButton {
                id: sendButton
                objectName: "reportSend"
                fullWidth: true
                enabled: sheet.report.canSend
                text: sheet.report.sendLabel
                contentItem: Item {
                    implicitWidth: sendRow.implicitWidth
                    implicitHeight: sendRow.implicitHeight
                    Row {
                        id: sendRow
                        anchors.centerIn: parent
                        spacing: 8
                        C.BusyIndicator {
                            objectName: "reportSpinner"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: sheet.report.sending
                            running: sheet.report.sending
                            width: 20
                            height: 20
                            palette.dark: AppPalette.onAccent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheet.report.sendLabel
                            textFormat: Text.PlainText
                            font: sendButton.font
                            color: sendButton.foreground
                        }
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: sheet.report.sendLabel
                Accessible.description: qsTr("Sends the report")
                onClicked: {
                    note.focusOut()
                    sheet.report.send()
                }
            }
        }
    }

    Connections {
        target: sheet.report
        function onSent() {
            if (typeof sheet.dismiss === "function")
                sheet.dismiss()
        }
    }
}
