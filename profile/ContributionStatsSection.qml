// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui

// The profile's "Your contributions": walks, metres mapped, beacon-hunt points and place as
// four tiles; "Loading…" until the first answers; a short line when neither answer came.
// Each time the section comes into view it asks again (`model.appear`), and a load still
// running when it goes is dropped.
ProfileSection {
    id: section

    property var model: null // ContributionsModel
    property bool inView: visible

    objectName: "contributionsSection"
    header: qsTr("Your contributions")
    footer: qsTr("Walks you recorded in Improve accuracy and beacons you found. Only you see these numbers.")

    onInViewChanged: section.inView ? section.model?.appear() : section.model?.disappear()
    Component.onCompleted: if (section.inView) section.model?.appear()
    Component.onDestruction: section.model?.disappear()

    Grid {
        objectName: "contributionTiles"
        visible: section.model !== null && section.model.hasFigures
        x: 12
        width: section.width - 24
        height: visible ? implicitHeight : 0
        topPadding: 10
        bottomPadding: 10
        columns: 2
        spacing: 10
        StatTile {
            objectName: "walksTile"
            width: (parent.width - 10) / 2
            value: section.model ? section.model.walksText : ""
            label: section.model ? section.model.walksLabel : ""
            symbol: "figure.walk"
        }
        StatTile {
            objectName: "metresTile"
            width: (parent.width - 10) / 2
            value: section.model ? section.model.metresText : ""
            label: qsTr("mapped for positioning")
            symbol: "point.topleft.down.to.point.bottomright.curvepath"
        }
        StatTile {
            objectName: "pointsTile"
            width: (parent.width - 10) / 2
            value: section.model ? section.model.pointsText : ""
            label: qsTr("beacon hunt points")
            symbol: "dot.radiowaves.left.and.right"
        }
        StatTile {
            objectName: "rankTile"
            width: (parent.width - 10) / 2
            value: section.model ? section.model.rankText : ""
            label: qsTr("beacon hunt rank")
            symbol: "trophy.fill"
        }
    }
    Text {
        objectName: "contributionsFailed"
        // The rows' column leaves a hidden row out; a height bound to the wrapped text's own
        // would loop.
        visible: section.model !== null && !section.model.hasFigures && section.model.failed
        width: section.width
        padding: 14
        text: qsTr("Contributions are unavailable right now.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
    Row {
        objectName: "contributionsLoading"
        visible: section.model === null || section.model.loading
        height: visible ? 44 : 0
        x: 16
        spacing: 8
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            running: parent.visible
        }
        Text {
            objectName: "contributionsLoadingText"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Loading…")
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
