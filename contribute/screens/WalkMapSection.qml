// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// The guided walk on the floor map: the walk map with the floor's rooms (the stop's rooms
// highlighted), the floor chip at the bottom left and the round map buttons at the bottom right
// (the camera path while recording on a device whose camera tracks the world, "Follow me" once
// the map stopped following, "Show the whole walk"). Without content (no walk with stops) it
// is an empty clear area.
Item {
    id: section
    objectName: "walkMapSection"

    required property MissionScreenModel model

    ContributeMapView {
        id: map
        objectName: "walkMap"
        anchors.fill: parent
        visible: section.model.hasMapContent
        content: section.model.mapContent
        units: section.model.units
        unitsRevision: section.model.unitsRevision
        follow: section.model.follow
        overviewRequest: section.model.overviewRequest
        tapEnabled: false
        dark: AppPalette.dark
        parchment: AppPalette.parchment
        // The map stops following when the user moves it.
        onFollowChanged: section.model.follow = follow
    }

    Rectangle {
        objectName: "walkFloorChip"
        visible: section.model.hasMapContent
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: chipRow.implicitWidth + 20
        height: chipRow.implicitHeight + 10
        radius: height / 2
        color: AppPalette.surface
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Floor") + " " + section.model.floorName
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.baseline: floorText.baseline
                text: qsTr("Floor")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Text {
                id: floorText
                text: section.model.floorName
                textFormat: Text.PlainText
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.accentStrong
            }
        }
    }

    Column {
        objectName: "walkMapButtons"
        visible: section.model.hasMapContent
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 8
        RoundIconButton {
            objectName: "walkCameraPath"
            visible: section.model.cameraButton
            size: 40
            systemImage: "arkit"
            Accessible.name: qsTr("Show the path in the camera (AR)")
            tapAction: () => section.model.cameraPath()
        }
        RoundIconButton {
            objectName: "walkFollowMe"
            visible: !section.model.follow
            size: 40
            systemImage: "location.north.line.fill"
            Accessible.name: qsTr("Follow me")
            tapAction: () => section.model.followMe()
        }
        RoundIconButton {
            objectName: "walkShowAll"
            size: 40
            systemImage: "arrow.up.left.and.arrow.down.right"
            Accessible.name: qsTr("Show the whole walk")
            tapAction: () => section.model.showWholeWalk()
        }
    }
}
