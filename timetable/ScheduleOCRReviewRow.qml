// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One course of the review sheet: the tick (a filled check when ticked, an empty circle when
// it can be ticked, a question mark when the catalogue has no match), the title, the number or
// the note to search by hand, one line per slot and the lecturer. Unmatched rows do not react.
// `row` is one of `ScheduleReviewModel.items`.
PressableButton {
    id: control

    required property var row
    property bool divider: false
    signal toggled()

    enabled: row.matched
    implicitHeight: body.implicitHeight + 20
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: row.matched
    Accessible.checked: row.checked
    Accessible.name: [row.title, row.numberLine].concat(row.slots).concat(row.lecturer !== "" ? [row.lecturer] : []).join(", ")
    onClicked: toggled()

    background: Item {
        ThemedDivider {
            visible: control.divider
            x: 44
            width: parent.width - 44
        }
    }
    contentItem: Item {
        implicitHeight: body.implicitHeight + 20
        AppIcon {
            id: tick
            objectName: "reviewTick"
            x: 12
            y: 11
            size: 22
            name: control.row.checked ? "checkmark.circle.fill" : control.row.matched ? "circle" : "questionmark.circle"
            color: control.row.checked ? AppPalette.accent : AppPalette.hairline
        }
        Column {
            id: body
            x: 46
            y: 10
            width: parent.width - 58
            spacing: 3
            Text {
                objectName: "reviewTitle"
                width: parent.width
                text: control.row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: control.row.matched ? AppPalette.textPrimary : AppPalette.textTertiary
            }
            Text {
                objectName: "reviewNumber"
                width: parent.width
                text: control.row.numberLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Repeater {
                model: control.row.slots
                Row {
                    required property string modelData
                    spacing: 4
                    AppIcon {
                        name: "mappin.and.ellipse"
                        size: AppFonts.footnote.pixelSize
                        color: AppPalette.textSecondary
                    }
                    Text {
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
            }
            Text {
                visible: control.row.lecturer !== ""
                width: parent.width
                text: control.row.lecturer
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
}
