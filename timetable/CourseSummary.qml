// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A course as both lists of the course search show it: the title, the course number with its
// type pill, and the lecturers on one line. `course` is one row of `CourseSearchModel`.
Column {
    id: summary

    property var course: ({})

    spacing: 3
    Text {
        width: summary.width
        text: summary.course.title || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppFonts.subheadline.family
        font.pixelSize: AppFonts.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.textPrimary
    }
    Row {
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: summary.course.number || ""
            textFormat: Text.PlainText
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            color: AppPalette.textSecondary
        }
        StatusPill {
            visible: (summary.course.type || "") !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: summary.course.type || ""
        }
    }
    Text {
        visible: text !== ""
        width: summary.width
        text: summary.course.lecturers || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
}
