// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// The six presets as a grid of small avatars with their names: as many columns of at least
// 84 as the width holds, 12 apart. A tap plays the selection tick and reports the preset;
// the chosen one wears the accent ring and bobs.
Grid {
    id: grid

    // { id, name } per preset, in grid order.
    property var presets: []
    property string selectedId
    signal picked(string id)

    readonly property real minimumCell: 84
    readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns

    columnSpacing: 12
    rowSpacing: 14
    columns: Math.max(1, Math.floor((width + columnSpacing) / (minimumCell + columnSpacing)))

    Repeater {
        model: grid.presets
        delegate: Column {
            id: cell
            required property var modelData
            readonly property bool chosen: grid.selectedId === modelData.id
            objectName: "preset-" + modelData.id
            width: grid.cellWidth
            spacing: 6
            scale: cellTap.pressed ? 0.96 : 1
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.name
            Accessible.checked: chosen
            Accessible.onPressAction: choose()
            function choose() {
                KitHaptics.selection();
                grid.picked(modelData.id);
            }
            AvatarView {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 68
                avatar: ({ kind: "preset", presetId: cell.modelData.id })
                name: cell.modelData.name
                animated: cell.chosen
                ring: cell.chosen ? AppPalette.accent : "transparent"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.modelData.name
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textPrimary
            }
            TapHandler {
                id: cellTap
                onTapped: cell.choose()
            }
        }
    }
}
