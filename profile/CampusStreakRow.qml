// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The campus streak: a flame (lit from one day on), the streak text and a dot per day of the
// week, filled for days with hours. Read as one element: the streak text, and how many of the
// 7 days had hours.
Row {
    id: streak

    property int streakDays: 0
    property string text
    property string a11yValue
    property var days: []

    width: parent ? parent.width : 320
    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: streak.text
    Accessible.description: streak.a11yValue

    AppIcon {
        objectName: "streakFlame"
        anchors.verticalCenter: parent.verticalCenter
        name: "flame.fill"
        size: 22
        color: streak.streakDays >= 1 ? AppPalette.amber : AppPalette.textTertiary
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "streakText"
            text: streak.text
            textFormat: Text.PlainText
            font: Qt.font({ family: AppFonts.subheadline.family, pixelSize: AppFonts.subheadline.pixelSize, weight: Font.DemiBold })
            color: AppPalette.textPrimary
        }
        Row {
            spacing: 6
            Accessible.ignored: true
            Repeater {
                model: streak.days
                delegate: Rectangle {
                    required property var modelData
                    width: 10
                    height: 10
                    radius: 5
                    color: modelData.hasHours ? AppPalette.accent : AppPalette.surfaceSunken
                }
            }
        }
    }
}
