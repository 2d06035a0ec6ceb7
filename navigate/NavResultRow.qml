// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One row of the result list: the symbol on a soft circle, the title and second line (two
// lines each, plain text), and the distance when there is one. The whole row is one button;
// screen readers hear title, second line and distance as its name.
PressableButton {
    id: row

    property string symbol
    property string title
    property string subtitle
    property string distance
    property string hint: qsTr("Shows this place")

    focusPolicy: Qt.NoFocus
    implicitWidth: 390
    implicitHeight: Math.max(36, texts.implicitHeight) + 20

    Accessible.role: Accessible.Button
    Accessible.name: [title, subtitle, distance].filter(function (s) { return s !== "" }).join(", ")
    Accessible.description: hint

    contentItem: Item {
        Row {
            id: content
            x: 16
            y: 10
            width: row.width - 32
            spacing: 14

            Rectangle {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 18
                color: AppPalette.accentSoft
                AppIcon {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 15
                    color: AppPalette.accentStrong
                }
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                // At least 8 points before the distance.
                width: content.width - badge.width - content.spacing
                       - (distanceText.visible ? distanceText.implicitWidth + 8 : 0)
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    font: AppFonts.body
                    color: AppPalette.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    width: parent.width
                    visible: row.subtitle !== ""
                    text: row.subtitle
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
        Text {
            id: distanceText
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: row.distance !== ""
            text: row.distance
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
            Accessible.ignored: true
        }
    }
}
