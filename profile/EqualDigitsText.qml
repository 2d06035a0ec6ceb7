// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One line of text whose digits all take the width of the widest digit, so a number that
// changes does not shift its neighbours. The text face's own digits are proportional.
Row {
    id: equal

    property string text
    property font font: AppFonts.body
    property color color: AppPalette.textPrimary

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics
        font: equal.font
    }
    readonly property real digitWidth: {
        let widest = 0;
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)));
        return Math.ceil(widest);
    }

    Repeater {
        model: equal.text.split("")
        Text {
            required property string modelData
            width: /[0-9]/.test(modelData) ? equal.digitWidth : metrics.advanceWidth(modelData)
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            textFormat: Text.PlainText
            font: equal.font
            color: equal.color
        }
    }
}
