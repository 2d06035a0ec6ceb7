// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A row of the profile's list: a symbol beside a title and an optional second line, and an
// optional trailing text or chevron. With `tappable` it is a button (`clicked`).
T.AbstractButton {
    id: row

    property string symbol
    property color symbolColor: AppPalette.accent
    property string title
    property string subtitle
    property string trailing
    property bool chevron: false
    property bool tappable: false
    property color titleColor: AppPalette.textPrimary

    width: parent ? parent.width : 358
    implicitHeight: Math.max(48, lines.implicitHeight + 22)
    enabled: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: subtitle !== "" ? title + ", " + subtitle : (trailing !== "" ? title + ", " + trailing : title)

    background: Rectangle {
        color: row.down ? AppPalette.surfaceSunken : "transparent"
        radius: 12
    }
    contentItem: Item {
        AppIcon {
            id: icon
            visible: row.symbol !== ""
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            name: row.symbol
            size: 20
            color: row.symbolColor
        }
        Column {
            id: lines
            x: icon.visible ? 52 : 16
            width: parent.width - x - trailingText.width - (row.chevron ? 28 : 16)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: lines.width
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.body
                color: row.titleColor
            }
            Text {
                width: lines.width
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
        Text {
            id: trailingText
            objectName: "rowValue"
            anchors.right: parent.right
            anchors.rightMargin: row.chevron ? 32 : 16
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * 0.55)
            text: row.trailing
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignRight
            font: AppFonts.body
            color: AppPalette.textSecondary
        }
        AppIcon {
            visible: row.chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 18
            color: AppPalette.textTertiary
        }
    }
}
