// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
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

    header: Component {
        RowLayout {
            spacing: 8

            ScreenTitle {
                Layout.leftMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 8
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBaseline
                text: panelSheet.title
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(font.pixelSize * 0.9)
            }
            Text {
                Layout.rightMargin: 16
                Layout.alignment: Qt.AlignBaseline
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
