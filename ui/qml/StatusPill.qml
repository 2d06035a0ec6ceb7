// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A coloured tag: optional symbol and `text` (caption font, one line), 9 / 4 padding, on a
// capsule in the kind's soft colour with the kind's strong colour for the text.
Rectangle {
    id: pill

    enum Kind { Neutral, Tint, Green, Amber, Red }

    property string text
    property int kind: StatusPill.Neutral
    property string systemImage

    readonly property color foreground: {
        switch (kind) {
        case StatusPill.Tint: return AppPalette.accentStrong;
        case StatusPill.Green: return AppPalette.success;
        case StatusPill.Amber: return AppPalette.warning;
        case StatusPill.Red: return AppPalette.danger;
        }
        return AppPalette.textSecondary;
    }
    readonly property color fill: {
        switch (kind) {
        case StatusPill.Tint: return AppPalette.accentSoft;
        case StatusPill.Green: return AppPalette.successSoft;
        case StatusPill.Amber: return AppPalette.warningSoft;
        case StatusPill.Red: return AppPalette.dangerSoft;
        }
        return AppPalette.surfaceMuted;
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    radius: height / 2
    color: fill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        leftPadding: 9
        rightPadding: 9
        topPadding: 4
        bottomPadding: 4
        spacing: 4
        AppIcon {
            visible: pill.systemImage !== ""
            name: pill.systemImage
            size: 12
            color: pill.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: pill.text
            // Pills carry server texts (occupancy summaries): never read as markup.
            textFormat: Text.PlainText
            font: AppFonts.captionLabel
            color: pill.foreground
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
