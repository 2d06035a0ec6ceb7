// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The navigate screen's layer while a route is planned, shown, failing, waiting for a fix or
// asking for a start. Top: the route top bar (and the venue's error under it) or, while a start
// is chosen, the start-point search bar (the screen's search overlay lists its hits); under it,
// unless the search is engaged, the column with "Show my position". Bottom, by the first rule
// that holds: the report-spot card while a problem spot is picked (`reportPickCard`, filled by
// the screen's owner), the route panel while a route is shown, nothing while searching, else
// the route status card.
Item {
    id: routeLayer
    objectName: "routeLayer"

    required property var screen
    property Component reportPickCard: null
    readonly property var navModel: screen.model
    readonly property alias routeModel: layerModel
    // The route panel's shown height (0 without a panel): the map controls stay above it.
    property real routePanelHeight: 0
    readonly property real panelTop: panelLoader.active ? height - routePanelHeight : height

    // The top bar, the controls at the right and the route panel: the route is framed in what
    // they leave free.
    NavMapCover {
        screen: routeLayer.screen
        part: "route-top"
        area: Qt.rect(0, 0, routeLayer.width, routeTopColumn.y + Math.max(0, routeControlsRow.y - routeTopColumn.spacing))
    }
    NavMapCover {
        screen: routeLayer.screen
        part: "route-controls"
        active: routeControlsRow.visible
        area: Qt.rect(routeTopColumn.x + routeControlsRow.x + controlColumn.x, routeTopColumn.y + routeControlsRow.y,
                      controlColumn.width, Math.max(0, Math.min(controlColumn.height, controlColumn.limit)))
    }
    NavMapCover {
        screen: routeLayer.screen
        part: "route-panel"
        active: panelLoader.active
        area: Qt.rect(0, routeLayer.panelTop, routeLayer.width, routeLayer.height - routeLayer.panelTop)
    }

    NavRouteLayerModel {
        id: layerModel
        model: routeLayer.navModel
        textScale: SystemPrefs.textScale
    }

    // ---- bottom group ----
    Loader {
        objectName: "reportPickSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 12
        active: routeLayer.navModel.reportPicking && routeLayer.reportPickCard !== null
        sourceComponent: routeLayer.reportPickCard
    }
    Loader {
        id: panelLoader
        anchors.fill: parent
        active: layerModel.hasRoute && !routeLayer.navModel.reportPicking
        sourceComponent: FoldOut {
            objectName: "routeFold"
            NavRoutePanel {
                id: routePanel
                anchors.fill: parent
                navModel: routeLayer.navModel
                routeModel: layerModel
                availableHeight: routeLayer.height
                Binding {
                    target: routeLayer
                    property: "routePanelHeight"
                    value: routePanel.panel.height
                }
            }
        }
    }
    NavRouteStatusCard {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 12
        visible: !routeLayer.navModel.reportPicking && !layerModel.hasRoute && !routeLayer.screen.searchEngaged
                 && layerModel.statusState !== "none"
        navModel: routeLayer.navModel
        routeModel: layerModel
    }

    // ---- top group ----
    Column {
        id: routeTopColumn
        objectName: "routeTopColumn"
        x: 16
        y: 6
        width: parent.width - 32
        spacing: 10

        NavRouteTopBar {
            width: parent.width
            visible: layerModel.hasRoute
            navModel: routeLayer.navModel
            routeModel: layerModel
            destinationTitle: layerModel.destinationTitle
            startLabel: layerModel.startLabel
        }
        ErrorPill {
            objectName: "routeVenueErrorPill"
            width: parent.width
            visible: layerModel.hasRoute && routeLayer.screen.venueError !== ""
            message: routeLayer.screen.venueError
            retry: function () { layerModel.retryVenue() }
        }

        Rectangle {
            objectName: "startSearch"
            width: parent.width
            height: startBar.height
            visible: !layerModel.hasRoute && routeLayer.navModel.pickingStart
            radius: 16
            color: AppPalette.surface
            border.width: 0.5
            border.color: AppPalette.hairline

            NavSearchBar {
                id: startBar
                objectName: "startSearchBar"
                width: parent.width
                text: routeLayer.navModel.query
                focused: routeLayer.screen.searchFocused
                placeholder: qsTr("Search a start point…")
                listening: routeLayer.screen.voice.isListening
                micAvailable: routeLayer.screen.micAvailable
                onEdited: (text) => routeLayer.navModel.query = text
                onFocusChange: (focused) => routeLayer.screen.searchFocused = focused
                onMic: routeLayer.screen.micAction()
                onCancel: routeLayer.screen.cancelAction()
                onSubmit: routeLayer.screen.submitAction()
                onHeightChanged: if (visible) routeLayer.screen.reportSearchBarHeight(height)
                onVisibleChanged: if (visible) routeLayer.screen.reportSearchBarHeight(height)
            }
        }

        Row {
            id: routeControlsRow
            objectName: "routeControlsRow"
            width: parent.width
            visible: !routeLayer.screen.searchEngaged
            layoutDirection: Qt.RightToLeft
            Column {
                id: controlColumn
                // A control whose bottom would reach under the route panel fades out and keeps
                // its place (the others do not jump), so none is ever drawn over "Start".
                readonly property real limit: panelLoader.parent.panelTop - 8 - routeTopColumn.y - routeControlsRow.y
                spacing: 10
                NavMapControls {
                    id: mapControls
                    screen: routeLayer.screen
                }
                // The focused building's floors at any zoom: a route often spans several.
                NavFloorSwitcher {
                    objectName: "routeFloorSwitcher"
                    readonly property bool clear: y + height <= controlColumn.limit
                    anchors.horizontalCenter: parent.horizontalCenter
                    // The floor stack's pills choose the floor while it is up.
                    visible: mapControls.levels.length > 0 && !routeLayer.navModel.floorStackOn
                    opacity: clear ? 1 : 0
                    enabled: clear
                    Accessible.ignored: !clear
                    levels: mapControls.levels
                    selected: routeLayer.navModel.levelId
                    highlighted: routeLayer.navModel.routeLevelIds
                    onSelect: (levelId) => routeLayer.navModel.pickFloor(levelId)
                }
                RoundIconButton {
                    objectName: "routeLocateButton"
                    readonly property bool clear: y + height <= controlColumn.limit
                    anchors.horizontalCenter: parent.horizontalCenter
                    opacity: clear ? 1 : 0
                    enabled: clear
                    Accessible.ignored: !clear
                    systemImage: layerModel.hasPosition ? "location.fill" : "location"
                    size: 44
                    tinted: false
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Show my position")
                    Accessible.description: qsTr("Moves the map to where you are")
                    tapAction: function () { routeLayer.navModel.locateMe() }
                }
            }
        }
    }
}
