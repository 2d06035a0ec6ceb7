// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Hours on campus per day as bars with a title; a tap on a day's column shows its hours in
// the header, a second tap hides them. The bars grow from 4-point stubs the first time the
// chart shows (at once under Reduce Motion). `days` are the model's day rows; `model` gives
// the heights (ProfileStatsModel).
Column {
    id: bars

    property var days: []
    property var model: null
    property string title
    property string picked: "" // the picked day's key, "" for none
    property bool shown: false
    readonly property int pickedIndex: {
        for (let i = 0; i < days.length; ++i) {
            if (days[i].key === picked)
                return i;
        }
        return -1;
    }

    function pick(key) {
        bars.picked = bars.picked === key ? "" : key;
    }

    width: parent ? parent.width : 320
    spacing: 8
    topPadding: 4
    bottomPadding: 4

    Item {
        width: bars.width
        height: Math.max(titleText.implicitHeight, readout.implicitHeight)
        Text {
            id: titleText
            text: bars.title
            textFormat: Text.PlainText
            font: Qt.font({ family: AppFonts.footnote.family, pixelSize: AppFonts.footnote.pixelSize, weight: Font.DemiBold })
            color: AppPalette.textSecondary
        }
        Text {
            id: readout
            objectName: "barsReadout"
            anchors.right: parent.right
            visible: bars.pickedIndex >= 0
            text: bars.pickedIndex >= 0 ? bars.days[bars.pickedIndex].readout : ""
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.accentDeep
        }
    }

    Row {
        id: columns
        width: bars.width
        height: 92
        spacing: 8
        Repeater {
            model: bars.days
            delegate: Item {
                id: column
                required property var modelData
                required property int index
                readonly property bool isPicked: bars.pickedIndex === index
                objectName: "barColumn_" + index
                width: (columns.width - columns.spacing * Math.max(bars.days.length - 1, 0)) / Math.max(bars.days.length, 1)
                height: columns.height
                Accessible.role: Accessible.Button
                Accessible.name: modelData.a11yLabel
                Accessible.onPressAction: bars.pick(modelData.key)

                Rectangle {
                    id: bar
                    objectName: "bar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: dayLabel.top
                    anchors.bottomMargin: 4
                    width: parent.width
                    height: grow.value
                    radius: 4
                    color: AppPalette.accent
                    opacity: column.isPicked ? 1 : (column.modelData.hasHours ? 0.55 : 0.15)
                }
                SpringAnimator {
                    id: grow
                    response: 0.6
                    dampingFraction: 0.8
                    readonly property real target: bars.model ? bars.model.barHeight(column.modelData.hours, bars.shown) : 4
                    onTargetChanged: SystemPrefs.reduceMotion ? grow.jumpTo(grow.target) : grow.animateTo(grow.target)
                    Component.onCompleted: grow.jumpTo(grow.target)
                }
                Text {
                    id: dayLabel
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: column.modelData.shortLabel
                    textFormat: Text.PlainText
                    font: AppFonts.caption
                    color: AppPalette.textTertiary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bars.pick(column.modelData.key)
                }
            }
        }
    }

    Component.onCompleted: bars.shown = true
}
