// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A coloured tag: optional symbol and `text` (caption font), 9 / 4 padding, on a capsule in
// the kind's soft colour with the kind's strong colour for the text.
// Width: as wide as its text on one line. Given less width (a `width` or layout maximum), the
// text wraps at word boundaries onto at most `maximumLineCount` lines and the last line ends in
// an ellipsis; the capsule then turns into a rounded box. The full text stays the accessible
// name either way.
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

    /// Lines the text may take when the pill is given less width than one line needs.
    property int maximumLineCount: 2
    /// True while the text does not fit on one line at the pill's width.
    readonly property bool wrapped: label.lineCount > 1 || label.truncated

    readonly property real _iconWidth: icon.visible ? icon.width + 4 : 0
    readonly property real _horizontalPadding: 18

    implicitWidth: Math.ceil(_horizontalPadding + _iconWidth + label.implicitWidth)
    implicitHeight: label.height + 8
    radius: wrapped ? 10 : height / 2
    color: fill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    AppIcon {
        id: icon
        x: 9
        // Beside the first line, whether the text takes one line or two.
        y: 4 + Math.max(0, (label.lineHeightPx - height) / 2)
        visible: pill.systemImage !== ""
        name: pill.systemImage
        size: 12
        color: pill.foreground
    }
    Text {
        id: label
        objectName: "statusPillText"
        readonly property real lineHeightPx: fontMetrics.height
        x: 9 + pill._iconWidth
        y: 4
        width: Math.max(0, Math.min(implicitWidth, pill.width - pill._horizontalPadding - pill._iconWidth))
        text: pill.text
        // Pills carry server texts (occupancy summaries): never read as markup.
        textFormat: Text.PlainText
        font: AppFonts.captionLabel
        color: pill.foreground
        wrapMode: Text.Wrap
        maximumLineCount: Math.max(1, pill.maximumLineCount)
        elide: Text.ElideRight
    }
    FontMetrics {
        id: fontMetrics
        font: label.font
    }
}
