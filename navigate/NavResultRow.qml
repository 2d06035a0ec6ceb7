// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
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
    implicitHeight: content.implicitHeight + 20

    Accessible.role: Accessible.Button
    Accessible.name: [title, subtitle, distance].filter(function (s) { return s !== "" }).join(", ")
    Accessible.description: hint

    contentItem: Item {
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 14

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 18
                color: AppPalette.accentSoft
                AppIcon {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 15
                    color: AppPalette.accentStrong
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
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
                    Layout.fillWidth: true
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
            Text {
                Layout.leftMargin: 8 - content.spacing
                visible: row.distance !== ""
                text: row.distance
                textFormat: Text.PlainText
                font.family: AppFonts.footnote.family
                font.pixelSize: AppFonts.footnote.pixelSize
                color: AppPalette.textSecondary
                Accessible.ignored: true
            }
        }
    }
}
