// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// Progress rings one inside the other with a legend beside them (below them at accessibility
// text sizes) and, while a ring is selected, its explanation line. The empty rings sweep to
// their values the first time the chart comes into view; under Reduce Motion the finished
// rings fade in instead. A tap on a ring or its legend row selects it, again clears it; the
// hole in the middle clears it. `metrics` are the model's ring rows, outermost first.
Column {
    id: chart

    property var metrics: []
    property var model: null // for the tap rule; ProfileStatsModel
    property real diameter: 136
    property real lineWidth: 16
    property real gap: 3
    property bool shown: false
    property int selected: -1
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    readonly property bool stacked: SystemPrefs.accessibilityTextSize
    readonly property var selectedMetric: selected >= 0 && selected < metrics.length ? metrics[selected] : null

    function select(next) {
        if (next === chart.selected)
            return;
        chart.selected = next;
        KitHaptics.selection();
    }
    function toggle(index) {
        chart.select(chart.selected === index ? -1 : index);
    }
    function tapAt(x, y) {
        if (chart.model)
            chart.select(chart.model.selectionAfterTap(x - chart.diameter / 2, y - chart.diameter / 2, chart.selected));
    }
    function startColor(kind) { return kind === "streak" ? AppPalette.indigo : AppPalette.accent; }
    function endColor(kind) { return kind === "streak" ? AppPalette.indigoBright : AppPalette.accentBright; }

    width: parent ? parent.width : 320
    spacing: 12

    FirstVisible {
        objectName: "ringsReveal"
        target: chart
        onFired: chart.shown = true
    }

    Grid {
        id: block
        columns: chart.stacked ? 1 : 2
        columnSpacing: 18
        rowSpacing: 14
        verticalItemAlignment: Grid.AlignVCenter

        Item {
            id: cluster
            objectName: "ringCluster"
            width: chart.diameter
            height: chart.diameter
            opacity: chart.shown || !chart.reduceMotion ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }

            Repeater {
                model: chart.metrics
                delegate: RingLapItem {
                    id: ring
                    required property var modelData
                    required property int index
                    readonly property real inset: index * (chart.lineWidth + chart.gap)
                    objectName: "ring_" + modelData.kind
                    x: inset
                    y: inset
                    width: chart.diameter - 2 * inset
                    height: width
                    lineWidth: chart.lineWidth
                    startColor: chart.startColor(modelData.kind)
                    endColor: chart.endColor(modelData.kind)
                    progress: sweep.value
                    opacity: dim.value
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.description: modelData.a11yValue + ". " + modelData.detail
                    Accessible.selected: chart.selected === index
                    Accessible.onPressAction: chart.toggle(index)

                    SpringAnimator {
                        id: sweep
                        response: 1.1
                        dampingFraction: 0.82
                        readonly property real target: chart.shown || chart.reduceMotion ? ring.modelData.progress : 0
                        onTargetChanged: ring.follow()
                    }
                    SpringAnimator {
                        id: dim
                        response: 0.38
                        dampingFraction: 0.75
                        reduceMotion: chart.reduceMotion
                        readonly property real target: chart.selected < 0 || chart.selected === ring.index ? 1 : 0.28
                        onTargetChanged: dim.animateTo(dim.target)
                        Component.onCompleted: dim.jumpTo(dim.target)
                    }
                    Timer {
                        id: delay
                        interval: 140 * ring.index
                        onTriggered: sweep.animateTo(sweep.target)
                    }
                    function follow() {
                        if (chart.reduceMotion || !chart.shown) {
                            sweep.jumpTo(sweep.target);
                        } else if (ring.index === 0) {
                            sweep.animateTo(sweep.target);
                        } else {
                            delay.restart();
                        }
                    }
                    Component.onCompleted: sweep.jumpTo(sweep.target)
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: (mouse) => chart.tapAt(mouse.x, mouse.y)
            }
        }

        Column {
            id: legend
            spacing: 10
            Accessible.ignored: true
            Repeater {
                model: chart.metrics
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "legend_" + modelData.kind
                    width: Math.max(rowContent.implicitWidth, 120)
                    height: Math.max(rowContent.implicitHeight, 26)
                    opacity: chart.selected < 0 || chart.selected === index ? 1 : 0.45
                    Behavior on opacity {
                        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                    }
                    Row {
                        id: rowContent
                        spacing: 9
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            width: 5
                            height: Math.max(26, texts.implicitHeight)
                            radius: 2.5
                            gradient: Gradient {
                                GradientStop { position: 0; color: chart.startColor(row.modelData.kind) }
                                GradientStop { position: 1; color: chart.endColor(row.modelData.kind) }
                            }
                        }
                        Column {
                            id: texts
                            Text {
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                font: AppFonts.footnote
                                color: AppPalette.textTertiary
                            }
                            // The suffix sits on the number's baseline right after its digits
                            // (the rolling number is a clipped box without a baseline of its own).
                            Item {
                                width: legendNumber.incoming.implicitWidth + legendSuffix.implicitWidth
                                height: Math.max(legendNumber.implicitHeight, legendSuffix.y + legendSuffix.implicitHeight)
                                RollingNumber {
                                    id: legendNumber
                                    objectName: "legendNumber"
                                    value: (chart.shown ? row.modelData.value : 0).toFixed(row.modelData.decimals)
                                    font: Qt.font({ family: AppFonts.textFamily, pixelSize: Math.round(17 * AppFonts.textScale), weight: Font.DemiBold })
                                    color: AppPalette.textPrimary
                                }
                                Text {
                                    id: legendSuffix
                                    objectName: "legendSuffix"
                                    x: legendNumber.incoming.implicitWidth
                                    y: legendNumber.incoming.baselineOffset - baselineOffset
                                    text: row.modelData.suffix
                                    textFormat: Text.PlainText
                                    font: AppFonts.footnote
                                    color: AppPalette.textSecondary
                                }
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: chart.toggle(row.index)
                    }
                }
            }
        }
    }

    Row {
        objectName: "ringExplanation"
        visible: chart.selectedMetric !== null
        width: chart.width
        spacing: 6
        Accessible.ignored: true
        AppIcon {
            name: chart.selectedMetric && chart.selectedMetric.kind === "streak" ? "flame.fill" : "clock"
            size: 13
            color: AppPalette.textSecondary
        }
        Text {
            objectName: "ringDetail"
            width: chart.width - 20
            text: chart.selectedMetric ? chart.selectedMetric.detail : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
