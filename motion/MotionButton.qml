// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A full-width button of the measuring screen: an icon (`iconName`, a system symbol) before
// its label, both in `tint`. `prominent` fills it with the tint and draws the label on it;
// otherwise it is bordered: a soft wash of the tint behind tinted text. Disabled, it greys
// out in both. 0.97 and a shade darker while pressed.
T.AbstractButton {
    id: control

    property string iconName
    property color tint: AppPalette.accent
    property bool prominent: false

    readonly property color foreground: !enabled ? AppPalette.textTertiary
                                                 : (prominent ? AppPalette.onAccent : tint)
    readonly property color fill: !enabled ? AppPalette.surfaceMuted
                                           : (prominent ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.14))

    width: parent ? parent.width : implicitWidth
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    font: AppFonts.buttonLabel
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth + icon.width + 8
        implicitHeight: Math.max(label.implicitHeight, icon.height)
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                id: icon
                objectName: "buttonIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 20
                color: control.foreground
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.foreground
            }
        }
    }
    background: Rectangle {
        objectName: "fill"
        radius: AppPalette.parchment ? 8 : 12
        color: control.down ? Qt.darker(control.fill, 1.08) : control.fill
    }
}
