// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// `count` placeholder cards, 14 apart: each an optional image block (`imageHeight` > 0,
// radius 12) and two text bars (180 x 16 and 120 x 12, radius 7) on a card. Read as "Loading".
Column {
    id: list

    property int count: 3
    property real imageHeight: 0

    spacing: 14
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Loading")

    Repeater {
        model: Math.max(0, list.count)
        CardSurface {
            required property int index
            width: list.width
            implicitHeight: bars.implicitHeight + 28
            padding: 14
            fill: AppPalette.surface
            Column {
                id: bars
                width: parent.width
                spacing: 10
                SkeletonBlock {
                    visible: list.imageHeight > 0
                    blockHeight: list.imageHeight
                    radius: 12
                }
                SkeletonBlock { blockWidth: 180; blockHeight: 16; radius: 7 }
                SkeletonBlock { blockWidth: 120; blockHeight: 12; radius: 7 }
            }
        }
    }
}
