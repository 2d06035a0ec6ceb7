// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One beacon of the nearby list, from a row of `HuntItemListModel`: the status symbol, the
// key with its mode tag and the subtitle, then the live signal (or the distance with its
// arrow) and the points. The selected row sits on the selection tint. A tap emits `tapped`.
Rectangle {
    id: row

    required property string key
    required property string symbol
    required property string tint
    required property string modeTag
    required property string modeTint
    required property string subtitle
    required property string liveText
    required property string distanceText
    required property bool hasArrow
    required property real arrowDeg
    required property string pointsText
    required property bool selected
    signal tapped()

    implicitHeight: Math.max(leading.implicitHeight, trailing.implicitHeight) + 16
    radius: 12
    color: selected ? AppPalette.accentTint : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: key + ", " + subtitle

    AppIcon {
        id: icon
        x: row.selected ? 6 : 0
        width: 28
        horizontalAlignment: Text.AlignHCenter
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 18
        color: AppPalette[row.tint]
    }
    Column {
        id: leading
        x: icon.x + icon.width + 12
        width: trailing.x - x - 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            spacing: 6
            width: parent.width
            Text {
                objectName: "beaconKey"
                width: Math.min(implicitWidth, parent.width - tag.implicitWidth - 6)
                text: row.key
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Text {
                id: tag
                text: row.modeTag
                font: AppFonts.footnote
                color: AppPalette[row.modeTint]
            }
        }
        Text {
            objectName: "beaconSubtitle"
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
    Column {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: row.selected ? 6 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "liveText"
            anchors.right: parent.right
            visible: row.liveText !== ""
            text: row.liveText
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.success
        }
        Row {
            anchors.right: parent.right
            visible: row.liveText === "" && row.distanceText !== ""
            spacing: 3
            AppIcon {
                objectName: "directionArrow"
                visible: row.hasArrow
                name: "location.north.fill"
                size: 10
                rotation: row.arrowDeg
                color: AppPalette.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "distanceText"
                text: row.distanceText
                font.family: AppFonts.footnote.family
                font.pixelSize: AppFonts.footnote.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textSecondary
            }
        }
        Text {
            objectName: "pointsText"
            anchors.right: parent.right
            text: row.pointsText
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.accentDeep
        }
    }
    TapHandler { onTapped: row.tapped() }
}
