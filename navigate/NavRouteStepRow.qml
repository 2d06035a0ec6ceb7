// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One step of a route: its symbol in a circle (filled when highlighted), the step's text and,
// for a step with a floor, "Floor …" or "Outside" under it. `step` is one of the route layer
// model's step maps. The text wraps; nothing is cut off.
Row {
    id: row

    property var step: ({})
    property bool highlighted: false

    spacing: 12

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: 16
        color: row.highlighted ? AppPalette.accent : AppPalette.accentSoft
        AppIcon {
            anchors.centerIn: parent
            name: row.step.symbol || "arrow.up"
            size: 16
            font.weight: Font.DemiBold
            color: row.highlighted ? AppPalette.onAccent : AppPalette.accentStrong
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 32 - row.spacing
        spacing: 2
        Text {
            objectName: "stepText"
            width: parent.width
            text: row.step.text || ""
            textFormat: Text.PlainText
            font: row.highlighted ? AppFonts.buttonLabel : AppFonts.subheadline
            color: AppPalette.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.step.levelLine || ""
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
