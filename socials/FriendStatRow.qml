// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One row of a friend's figures: symbol and label at the leading edge, the value trailing.
// Shown only with a value (the week total always has one: "–" for none).
Item {
    id: row

    property string symbol
    property string label
    property string value

    visible: value !== ""
    width: parent ? parent.width : 320
    height: visible ? Math.max(labelText.implicitHeight, valueText.implicitHeight) : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    AppIcon { id: icon; name: row.symbol; size: 18; color: AppPalette.accent }
    Text {
        id: labelText
        x: 28
        width: Math.min(implicitWidth, row.width - x - valueText.width - 12)
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.body
        color: AppPalette.textPrimary
    }
    Text {
        id: valueText
        objectName: row.objectName + "Value"
        anchors.right: parent.right
        width: Math.min(implicitWidth, row.width * 0.45)
        horizontalAlignment: Text.AlignRight
        text: row.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.body
        color: AppPalette.textSecondary
    }
}
