// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The titled list panel: a DraggableSheet whose heights come from the height it may occupy
// (60, max(60, H/2), max(60, max(H - 116, H/2))), with a title row as its header. Fill the
// area the panel may cover; `availableHeight` defaults to that area's height.
DraggableSheet {
    id: panelSheet

    property string title
    // Short text at the right end of the title row; "" shows none.
    property string trailing
    property real availableHeight: height

    readonly property var panelHeights: SheetHeights.panel(availableHeight)

    collapsedHeight: panelHeights.collapsed
    halfHeight: panelHeights.half
    fullHeight: panelHeights.full
    resizeLabel: "Resize list"
    fill: AppPalette.background
    scrollsOnlyWhenFull: false
    fillExtendsBelow: false

    // Title row: the title and the trailing text share their first baseline; insets 16 left
    // and right, 10 top, 8 bottom; at least 8 between them.
    header: Component {
        Item {
            implicitHeight: titleText.implicitHeight + 18

            ScreenTitle {
                id: titleText
                x: 16
                y: 10
                width: parent.width - 32 - (trailingText.visible ? trailingText.implicitWidth + 8 : 8)
                text: panelSheet.title
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(font.pixelSize * 0.9)
            }
            Text {
                id: trailingText
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.baseline: titleText.baseline
                visible: panelSheet.trailing !== ""
                text: panelSheet.trailing
                font: AppFonts.footnote
                color: AppPalette.textSecondary
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
        }
    }
}
