// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A sheet with the three-detent behaviour of a system-presented sheet, built on DraggableSheet
// (there are no system sheets here): it rests at `collapsedHeight`, `halfHeight` or the large
// height (the whole area less `topInset`), lands only when its detent changes (never when first
// shown), and shows the landed detent's name in a small label 10 px below its top edge for
// 900 ms. With `backgroundInteraction` the screen behind it takes touches up through the half
// detent; otherwise, and always at the large detent, the sheet blocks them.
DraggableSheet {
    id: magnetic

    property bool backgroundInteraction: true
    property real topInset: 44
    property int start: PanelDetent.Half
    readonly property alias landingLabel: landingLabel

    collapsedHeight: 130
    fullHeight: height - topInset
    scrollsOnlyWhenFull: false
    detent: start

    controller.landsOnlyOnChange: true

    // Blocks the screen behind while it may not be touched.
    MouseArea {
        parent: magnetic
        z: -1
        anchors.fill: parent
        enabled: !magnetic.backgroundInteraction || magnetic.detent === PanelDetent.Full
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: function (wheel) { wheel.accepted = true; }
    }

    DetentLandingLabel {
        id: landingLabel
        parent: magnetic.panel
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        detent: magnetic.controller.landing.shown
        name: magnetic.controller.landing.shownName
    }
}
