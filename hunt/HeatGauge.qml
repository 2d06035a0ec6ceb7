// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The heat bar: a 14-point capsule track and over it the heat, a capsule `heat` of the width
// (never narrower than 14, so a cold signal still shows a dot) in a gradient accent → amber →
// danger, dimmed to 0.35 while `lost`. The width eases out over 0.6 s. One element for the
// screen reader: "Signal strength" with `value` ("lost", "62 percent").
Item {
    id: gauge

    property real heat: 0
    property bool lost: true
    property string value

    implicitHeight: 14
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Signal strength")
    Accessible.description: value

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppPalette.surfaceSunken
    }
    Rectangle {
        objectName: "heatFill"
        height: parent.height
        width: Math.max(14, gauge.heat * gauge.width)
        radius: height / 2
        opacity: gauge.lost ? 0.35 : 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppPalette.accent }
            GradientStop { position: 0.5; color: AppPalette.amber }
            GradientStop { position: 1; color: AppPalette.danger }
        }
        Behavior on width { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }
    }
}
