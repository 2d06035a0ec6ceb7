// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The rounded card behind grouped content: `padding` on all sides, a 16-point rounded
// rectangle in `fill` over a faint shadow (#141C20 at 0.06, 1.5 blur, 1 down) and, in the dark
// scheme only, a 0.5-point hairline border. Children go inside the padding; the card sizes
// itself to its content's implicit size.
Item {
    id: card

    property real padding: 14
    property color fill: AppPalette.surface
    default property alias content: holder.data
    readonly property bool hairlineShown: AppPalette.dark

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding

    SoftShadow {
        anchors.fill: parent
        radius: 16
        blur: 1.5
        offsetY: 1
        shadowOpacity: 0.06
    }
    Rectangle {
        objectName: "cardShape"
        anchors.fill: parent
        radius: 16
        color: card.fill
        border.width: card.hairlineShown ? 0.5 : 0
        border.color: card.hairlineShown ? AppPalette.hairline : "transparent"
    }
    Item {
        id: holder
        x: card.padding
        y: card.padding
        width: Math.max(0, card.width - 2 * card.padding)
        height: Math.max(0, card.height - 2 * card.padding)
    }
}
