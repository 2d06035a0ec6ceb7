// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A labelled switch tinted with the accent: `title` (and an optional second line) on the
// left, the switch on the right. `checked` follows `on`; a flip emits `flipped(on)` and the
// owner stores it.
T.Switch {
    id: toggle

    property string title
    property string subtitle
    property bool on: false
    property font titleFont: AppFonts.body
    signal flipped(bool on)

    width: parent ? parent.width : 326
    implicitHeight: Math.max(36, lines.implicitHeight + 8)
    checked: on
    text: title
    Accessible.name: title
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => toggle.on)
        toggle.flipped(wanted)
    }

    // The control sizes its content to the width left of the switch.
    rightPadding: 64
    contentItem: Column {
        id: lines
        spacing: 2
        Text {
            width: lines.width
            text: toggle.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: toggle.titleFont
            color: toggle.enabled ? AppPalette.textPrimary : AppPalette.textTertiary
        }
        Text {
            width: lines.width
            visible: toggle.subtitle !== ""
            text: toggle.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
    indicator: Rectangle {
        x: toggle.width - width
        y: Math.max(0, (toggle.height - height) / 2)
        width: 51
        height: 31
        radius: height / 2
        opacity: toggle.enabled ? 1 : 0.5
        color: toggle.checked ? AppPalette.accent : AppPalette.surfaceSunken
        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 27
            height: 27
            radius: height / 2
            color: "white"
        }
    }
}
