// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The parchment divider: two quill strokes (hairline colour, 1.2 wide, the right one mirrored)
// around a small seal symbol (9, tertiary), 8 apart, 10 points high, full width.
Item {
    id: flourish

    implicitWidth: 358
    implicitHeight: 10
    height: 10

    QuillStroke {
        x: 0
        width: (flourish.width - seal.width - 16) / 2
        height: 10
        color: AppPalette.hairline
        lineWidth: 1.2
    }
    AppIcon {
        id: seal
        anchors.centerIn: parent
        name: "seal"
        size: 9
        color: AppPalette.textTertiary
    }
    QuillStroke {
        x: seal.x + seal.width + 8
        width: (flourish.width - seal.width - 16) / 2
        height: 10
        color: AppPalette.hairline
        lineWidth: 1.2
        mirrored: true
    }
}
