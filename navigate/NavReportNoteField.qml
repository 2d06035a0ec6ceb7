// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The report's note: plain text that grows from one to four lines and then scrolls inside the
// field. `edited` on every change the user makes; `text` is shown as given.
Rectangle {
    id: field
    objectName: "reportNote"

    property string text
    property string placeholder
    readonly property int lineCount: edit.lineCount
    readonly property real lineHeight: metrics.height
    // The field's visible text height: one to four lines.
    readonly property real shownHeight: Math.min(4, Math.max(1, edit.lineCount)) * metrics.height

    signal edited(string text)

    function focusOut() { edit.focus = false }

    implicitHeight: shownHeight + 24
    radius: 12
    color: AppPalette.surfaceSunken

    FontMetrics {
        id: metrics
        font: AppFonts.subheadline
    }

    Flickable {
        id: flick
        objectName: "noteScroll"
        x: 12
        y: 12
        width: parent.width - 24
        height: field.shownHeight
        contentWidth: width
        contentHeight: edit.contentHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        function ensureVisible(r) {
            if (contentY >= r.y)
                contentY = r.y;
            else if (contentY + height <= r.y + r.height)
                contentY = r.y + r.height - height;
        }

        TextEdit {
            id: edit
            objectName: "noteEdit"
            width: flick.width
            text: field.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: AppFonts.subheadline
            color: AppPalette.textPrimary
            selectByMouse: true
            onTextChanged: if (text !== field.text) field.edited(text)
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            Accessible.role: Accessible.EditableText
            Accessible.name: field.placeholder
            Accessible.description: qsTr("An optional note for the people who check the report")
        }
        Text {
            visible: edit.text === ""
            width: flick.width
            text: field.placeholder
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: AppPalette.textTertiary
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
