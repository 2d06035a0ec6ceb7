// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A row of mutually exclusive options in one capsule, the chosen one raised. `options` is a
// list of { value, text }; `value` is the chosen option's value. A tap on another option
// emits `activated(value)`; the owner stores it and the binding follows (a tap on the chosen
// option emits nothing).
Rectangle {
    id: control

    property var options: []
    property string value
    signal activated(string value)

    implicitWidth: 320
    implicitHeight: Math.max(32, row.implicitHeight + 4)
    radius: 9
    color: AppPalette.surfaceMuted
    Accessible.role: Accessible.PageTabList

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: control.options
            delegate: T.AbstractButton {
                id: segment
                required property var modelData
                readonly property bool chosen: modelData.value === control.value
                objectName: "segment_" + modelData.value
                width: row.width / Math.max(1, control.options.length)
                height: row.height
                text: modelData.text
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: chosen
                background: Rectangle {
                    radius: 7
                    color: segment.chosen ? AppPalette.surface : "transparent"
                }
                contentItem: Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                }
                onClicked: if (!chosen) control.activated(modelData.value)
            }
        }
    }
}
