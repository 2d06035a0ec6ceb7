// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A multi-select list of chips in rows that wrap: one capsule per option, in the order of
// `options`. The caller owns the selection: `selected` lists the chosen options, a tap emits
// `toggled(option)` and the caller adds or removes it (and plays the selection haptic).
// `labelOf` turns an option into its chip text.
WrapLayout {
    id: flow

    property var options: []
    property var selected: []
    property var labelOf: option => option
    signal toggled(string option)

    spacing: 8

    Repeater {
        model: flow.options
        PressableButton {
            id: chip
            required property string modelData
            readonly property bool isSelected: flow.selected.indexOf(modelData) >= 0

            objectName: "chip_" + modelData
            implicitWidth: label.implicitWidth + 24
            implicitHeight: label.implicitHeight + 14
            Accessible.role: Accessible.CheckBox
            Accessible.name: label.text
            Accessible.checkable: true
            Accessible.checked: isSelected
            Accessible.selectable: true
            Accessible.selected: isSelected
            onClicked: flow.toggled(modelData)

            background: Rectangle {
                radius: height / 2
                color: chip.isSelected ? AppPalette.accent : AppPalette.surfaceSunken
            }
            contentItem: Text {
                id: label
                text: flow.labelOf(chip.modelData)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: AppFonts.captionLabel
                color: chip.isSelected ? AppPalette.onAccent : AppPalette.textPrimary
            }
        }
    }
}
