// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui

// The list under the search bar while searching: the map-centre row while a route start is
// picked, five loading rows while a search runs without hits, the empty-state text for a
// query without hits, then one row per hit. Rows are made only as they scroll into view.
// Any scroll takes the keyboard away (`flicked`).
ListView {
    id: list

    required property var navScreen
    readonly property var navModel: navScreen.model
    readonly property bool empty: count === 0

    signal flicked()

    clip: true
    // Rows are made only when they scroll into view.
    cacheBuffer: 0
    model: navScreen.hits
    onMovementStarted: list.flicked()
    C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

    header: Column {
        width: list.width

        NavResultRow {
            objectName: "mapCentreRow"
            width: parent.width
            visible: list.navModel.pickingStart
            symbol: "scope"
            title: qsTr("Use the map centre as start")
            subtitle: qsTr("Move the map first, then tap here")
            hint: qsTr("Starts the route at the centre of the map")
            onClicked: list.navScreen.useMapCentreAsStart()
        }
        ThemedDivider {
            x: 64
            width: parent.width - 64
            visible: list.navModel.pickingStart
        }

        Column {
            objectName: "loadingRows"
            width: parent.width
            topPadding: 12
            spacing: 12
            visible: list.empty && list.navModel.searching
            Repeater {
                model: 5
                Row {
                    x: 16
                    spacing: 14
                    SkeletonBlock { blockWidth: 36; blockHeight: 36; radius: 18; width: 36 }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        SkeletonBlock { blockWidth: 160; blockHeight: 14; radius: 7; width: 160 }
                        SkeletonBlock { blockWidth: 100; blockHeight: 11; radius: 7; width: 100 }
                    }
                }
            }
        }

        EmptyStateView {
            objectName: "emptyState"
            width: parent.width
            visible: list.empty && !list.navModel.searching && list.navModel.query !== ""
            systemImage: list.navScreen.emptySymbol
            message: list.navScreen.emptyMessage
        }
    }

    delegate: Column {
        required property int index
        required property string title
        required property string subtitle
        required property string symbol
        required property string distance
        width: list.width

        NavResultRow {
            objectName: "hitRow"
            width: parent.width
            symbol: parent.symbol
            title: parent.title
            subtitle: parent.subtitle
            distance: parent.distance
            onClicked: list.navScreen.selectHitAt(parent.index)
        }
        ThemedDivider {
            x: 64
            width: parent.width - 64
        }
    }

    footer: Item { width: list.width; height: 24 }
}
