// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A 36-point circle with a symbol that takes 36 × 36 in a row but answers touches 4 points
// around it (a 44 × 44 target).
Item {
    id: round

    property string symbol
    property real symbolSize: 14
    property color symbolColor: AppPalette.textPrimary
    property string accessibleName
    property string accessibleHint
    readonly property alias button: button
    signal clicked()

    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppPalette.surfaceSunken
    }
    AppIcon {
        anchors.centerIn: parent
        name: round.symbol
        size: round.symbolSize
        font.bold: true
        color: round.symbolColor
    }
    PressableButton {
        id: button
        x: -4
        y: -4
        width: parent.width + 8
        height: parent.height + 8
        focusPolicy: Qt.NoFocus
        background: null
        contentItem: Item {}
        Accessible.role: Accessible.Button
        Accessible.name: round.accessibleName
        Accessible.description: round.accessibleHint
        onClicked: round.clicked()
    }
}
