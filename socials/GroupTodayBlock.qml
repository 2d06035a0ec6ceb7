// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// "Where you're eating" on a group's page: the canteen the group agreed on today, its opening
// hours, who of the group is already there (with the live dot) and "Guide me there", which
// hands the canteen to the navigate tab. Only while today's lunch has a named destination;
// `model` is the page's `GroupDetailModel`, followed live while the page shows.
Column {
    id: block
    objectName: "groupTodayBlock"

    property QtObject model: null

    visible: model !== null && model.hasDestination
    height: visible ? implicitHeight : 0
    spacing: 8

    SectionHeader {
        width: parent.width
        title: qsTr("Where you're eating")
    }
    CardSurface {
        width: parent.width
        Column {
            width: parent.width
            spacing: 8
            Kicker {
                text: qsTr("Agreed today")
                systemImage: "checkmark.seal.fill"
            }
            Text {
                objectName: "todayCanteen"
                width: parent.width
                text: block.model ? block.model.destinationName : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                color: AppPalette.textPrimary
            }
            StatusPill {
                objectName: "todayHours"
                visible: block.model !== null && block.model.destinationHours !== ""
                text: block.model ? block.model.destinationHours : ""
                kind: StatusPill.Neutral
                systemImage: "clock"
            }
            Row {
                objectName: "todayNear"
                visible: block.model !== null && block.model.namesNearText !== ""
                width: parent.width
                spacing: 6
                LiveDot {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 8
                }
                Text {
                    objectName: "todayNearText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14
                    text: block.model ? block.model.namesNearText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
            Item {
                width: parent.width
                height: guide.implicitHeight + 2
                GuideMeButton {
                    id: guide
                    objectName: "guideMeThere"
                    y: 2
                    width: parent.width
                    label: qsTr("Guide me there")
                    action: function () {
                        if (block.model)
                            block.model.guideMeThere()
                    }
                }
            }
        }
    }
}
