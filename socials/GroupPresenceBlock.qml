// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// "Who's near lunch?" on a group's page: how many of the group are here ("2 of 3 here" with
// the live dot, or "Nobody here right now") and who is where. Only for a group of two distinct
// members or more; one element for screen readers. `model` is the page's `GroupDetailModel`.
Column {
    id: block
    objectName: "groupPresenceBlock"

    property QtObject model: null

    visible: model !== null && model.hasPresence
    height: visible ? implicitHeight : 0
    spacing: 8

    SectionHeader {
        width: parent.width
        title: qsTr("Who's near lunch?")
    }
    CardSurface {
        width: parent.width
        Accessible.role: Accessible.StaticText
        Accessible.name: (block.model ? block.model.hereText : "") + ". " + (block.model ? block.model.presenceText : "")
        Column {
            width: parent.width
            spacing: 6
            Accessible.ignored: true
            Row {
                spacing: 6
                LiveDot {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: block.model !== null && block.model.hereCount > 0
                    size: 8
                }
                Text {
                    objectName: "presenceHere"
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.model ? block.model.hereText : ""
                    textFormat: Text.PlainText
                    font: AppFonts.scaled(AppFonts.textFamily, 15, Font.DemiBold)
                    color: AppPalette.textPrimary
                }
            }
            Text {
                objectName: "presenceSummary"
                width: parent.width
                text: block.model ? block.model.presenceText : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
}
