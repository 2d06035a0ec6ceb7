// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One grey placeholder bar with the shimmer over it: `blockWidth` wide (negative: the full
// width offered), `blockHeight` high, corner `radius`.
Item {
    id: block

    property real blockWidth: -1
    property real blockHeight: 16
    property real radius: 7

    implicitWidth: blockWidth >= 0 ? blockWidth : (parent ? parent.width : 0)
    implicitHeight: blockHeight
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: block.radius
        color: AppPalette.surfaceMuted
    }
    Shimmer {
        anchors.fill: parent
    }
}
