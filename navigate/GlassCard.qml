// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A rounded translucent card behind floating content over the map: the surface colour at low
// opacity standing in for the platform's blur material, a 0.5-point hairline inside the edge,
// and a soft black shadow (0.1, 12 blur, 4 down) under the card. The content (children) is
// neither padded nor clipped; the card takes the content's size unless sized.
Item {
    id: card

    property real radius: 16
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    SoftShadow {
        anchors.fill: parent
        radius: card.radius
        blur: 12
        offsetY: 4
        shadowColor: "black"
        shadowOpacity: 0.1
    }
    Rectangle {
        objectName: "glassFill"
        anchors.fill: parent
        radius: card.radius
        color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.78)
        border.width: 0.5
        border.color: AppPalette.hairline
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
