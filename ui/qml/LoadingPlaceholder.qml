// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The loading state of lists: the ink-blot loader and "The ink is still drying…" (footnote,
// italic, secondary) 40 points in from top and bottom in the parchment theme; otherwise the
// skeleton card list for `count` and `imageHeight`. Switches with the theme.
Item {
    id: placeholder

    property int count: 3
    property real imageHeight: 0
    readonly property bool parchment: ThemeStore.marauder

    implicitWidth: 358
    implicitHeight: parchment ? inkColumn.implicitHeight + 80 : skeleton.implicitHeight

    Column {
        id: inkColumn
        visible: placeholder.parchment
        y: 40
        width: parent.width
        spacing: 10
        InkBlotLoader {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: "caption"
            width: parent.width
            text: qsTr("The ink is still drying…")
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            font.italic: true
            color: AppPalette.textSecondary
            horizontalAlignment: Text.AlignHCenter
        }
    }
    SkeletonCardList {
        id: skeleton
        visible: !placeholder.parchment
        width: parent.width
        count: placeholder.count
        imageHeight: placeholder.imageHeight
    }
}
