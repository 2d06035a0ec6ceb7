// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Timetable

// The screenshot review sheet's content: "From your screenshot" between "Cancel" and "Add N"
// ("Adding…" while adding), then placeholders while the catalogue lookups run, the rows under
// the reading's summary with the footer, or the empty hint. Only matched rows can be ticked.
// Read and catalogue texts are plain text. Everything goes through `review`
// (`ScheduleReviewModel`); `cancel` asks the presenter to close the sheet.
Item {
    id: sheet

    required property var review
    signal cancel()

    // Each model looks its courses up once, whichever comes first.
    Component.onCompleted: if (review) review.start()
    onReviewChanged: if (review) review.start()

    Item {
        id: bar
        width: parent.width
        height: 52
        Text {
            anchors.centerIn: parent
            text: qsTr("From your screenshot")
            textFormat: Text.PlainText
            font.family: AppFonts.body.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PressableButton {
            objectName: "reviewCancel"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Cancel")
            contentItem: Text {
                text: qsTr("Cancel")
                textFormat: Text.PlainText
                font: AppFonts.body
                color: AppPalette.accentDeep
            }
            onClicked: sheet.cancel()
        }
        PressableButton {
            id: addButton
            objectName: "reviewAdd"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            enabled: sheet.review && sheet.review.selectedCount > 0 && !sheet.review.adding
            Accessible.name: label.text
            contentItem: Text {
                id: label
                text: sheet.review ? sheet.review.addButtonTitle : ""
                textFormat: Text.PlainText
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: addButton.enabled ? AppPalette.accentDeep : AppPalette.textTertiary
            }
            onClicked: sheet.review.add()
        }
    }

    LoadingPlaceholder {
        objectName: "reviewLoading"
        visible: sheet.review && sheet.review.loading
        anchors.top: bar.bottom
        x: 16
        y: 16
        width: parent.width - 32
        count: sheet.review ? sheet.review.placeholderCount : 1
        imageHeight: 0
    }

    EmptyStateView {
        objectName: "reviewEmpty"
        visible: sheet.review && !sheet.review.loading && sheet.review.items.length === 0
        anchors.top: bar.bottom
        anchors.topMargin: 24
        x: 16
        width: parent.width - 32
        systemImage: "text.viewfinder"
        message: sheet.review ? sheet.review.emptyHint : ""
    }

    Flickable {
        id: list
        objectName: "reviewList"
        visible: sheet.review && !sheet.review.loading && sheet.review.items.length > 0
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 16
            width: list.width - 32
            spacing: 0

            Text {
                objectName: "reviewSummary"
                width: parent.width
                topPadding: 8
                bottomPadding: 8
                text: sheet.review ? sheet.review.summary : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Rectangle {
                width: parent.width
                height: rowColumn.implicitHeight
                radius: 12
                color: AppPalette.surface
                Column {
                    id: rowColumn
                    width: parent.width
                    Repeater {
                        objectName: "reviewRows"
                        model: sheet.review ? sheet.review.items : []
                        ScheduleOCRReviewRow {
                            required property var modelData
                            required property int index
                            objectName: "reviewRow" + index
                            width: rowColumn.width
                            row: modelData
                            divider: index > 0
                            onToggled: sheet.review.toggleRow(modelData.id)
                        }
                    }
                }
            }
            Text {
                objectName: "reviewFooter"
                width: parent.width
                topPadding: 8
                text: sheet.review ? sheet.review.footerText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
}
