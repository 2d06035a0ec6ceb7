// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The lecture sheet's content: the title (wrapping), the course type pill and the course
// number, then the time, the place and the followed course's lecturers, and "Guide me there"
// when the lecture has a place. `lecture` is `ScheduleScreen.sheet`; the guide button emits
// `guide`. Server texts are plain text.
Item {
    id: sheet

    property var lecture: ({})
    signal guide()

    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 16
        y: 24
        width: sheet.width - 32
        spacing: 14

        Column {
            width: parent.width
            spacing: 6
            ScreenTitle {
                objectName: "sheetTitle"
                width: parent.width
                text: sheet.lecture.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 6
                visible: (sheet.lecture.typeLabel || "") !== "" || (sheet.lecture.courseNumber || "") !== ""
                StatusPill {
                    visible: (sheet.lecture.typeLabel || "") !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.lecture.typeLabel || ""
                    kind: StatusPill.Tint
                }
                Text {
                    objectName: "sheetCourseNumber"
                    visible: text !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.lecture.courseNumber || ""
                    textFormat: Text.PlainText
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    color: AppPalette.textSecondary
                }
            }
        }

        Repeater {
            model: [
                { symbol: "clock", text: sheet.lecture.timeText || "", name: "sheetTime" },
                { symbol: "mappin.and.ellipse", text: sheet.lecture.locationText || "", name: "sheetPlace" },
                { symbol: "person.fill", text: sheet.lecture.lecturers || "", name: "sheetLecturers" }
            ]
            Row {
                required property var modelData
                objectName: modelData.name
                visible: modelData.text !== ""
                width: column.width
                spacing: 10
                AppIcon {
                    width: 22
                    name: parent.modelData.symbol
                    size: 15
                    color: AppPalette.accent
                }
                Text {
                    width: parent.width - 32
                    text: parent.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                }
            }
        }

        GuideMeButton {
            objectName: "sheetGuideButton"
            visible: sheet.lecture.canGuide === true
            width: parent.width
            label: qsTr("Guide me there")
            action: function() { sheet.guide() }
        }
    }
}
