// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One row of the sensor check: a check mark in the success colour when `ok`, else a warning
// mark in amber, then the text.
Row {
    id: row

    property bool ok: false
    property string text

    spacing: 8
    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: row.ok ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
        color: row.ok ? AppPalette.success : AppPalette.amber
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 33
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.subheadline
        color: AppPalette.textPrimary
        Accessible.name: (row.ok ? qsTr("OK: ") : qsTr("Check: ")) + row.text
    }
}
