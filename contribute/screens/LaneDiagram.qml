// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// The corridor seen from behind the walker: the walls, the floor, the lane to keep as a band
// with its centre line and, once the camera measured both walls, a dot where the walker is.
// Under it the walls and the corridor's width, and the measured distances. Positions and texts
// come from `LaneDiagramLayout`; one element for accessibility.
Column {
    id: diagram
    objectName: "laneDiagram"

    property string lane: "middle"
    property real widthM: 3
    property real offsetM: 1
    property var wallLeft
    property var wallRight
    readonly property LaneDiagramLayout layout: layout

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: layout.accessibleLabel

    LaneDiagramLayout {
        id: layout
        lane: diagram.lane
        widthM: diagram.widthM
        offsetM: diagram.offsetM
        wallLeft: diagram.wallLeft
        wallRight: diagram.wallRight
        stripWidth: diagram.width
    }

    Item {
        objectName: "laneStrip"
        width: diagram.width
        height: 26
        Accessible.ignored: true
        Rectangle {
            x: 4
            width: parent.width - 8
            height: parent.height
            radius: 12
            color: AppPalette.surfaceSunken
        }
        Rectangle { width: 4; height: parent.height; color: AppPalette.textSecondary }
        Rectangle { x: parent.width - 4; width: 4; height: parent.height; color: AppPalette.textSecondary }
        Rectangle {
            objectName: "laneBand"
            x: layout.bandLeft
            width: layout.bandWidth
            height: parent.height
            radius: height / 2
            color: AppPalette.accent
            opacity: 0.25
        }
        Rectangle {
            objectName: "laneLine"
            x: layout.lineLeft
            width: 2
            height: parent.height
            color: AppPalette.accent
        }
        Rectangle {
            objectName: "laneDot"
            visible: layout.dotShown
            x: layout.dotLeft
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: AppPalette.accent
            border.color: "white"
            border.width: 2
        }
    }
    Item {
        width: diagram.width
        height: widthCaption.implicitHeight
        Accessible.ignored: true
        Text {
            text: qsTr("left wall")
            font: AppFonts.footnote
            color: AppPalette.textTertiary
        }
        Text {
            id: widthCaption
            objectName: "laneWidth"
            anchors.horizontalCenter: parent.horizontalCenter
            text: layout.widthText
            font: AppFonts.footnote
            color: AppPalette.textTertiary
        }
        Text {
            anchors.right: parent.right
            text: qsTr("right wall")
            font: AppFonts.footnote
            color: AppPalette.textTertiary
        }
    }
    Text {
        objectName: "laneDistance"
        visible: text !== ""
        width: diagram.width
        text: layout.distanceText
        font.family: AppFonts.footnote.family
        font.pixelSize: AppFonts.footnote.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.accentStrong
        Accessible.ignored: true
    }
}
