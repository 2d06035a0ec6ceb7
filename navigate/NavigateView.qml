// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Map
import Quorvane.Navigate

// The navigate tab: the screen controller (`NavigateScreen`, which owns the model) and five
// layers over each other, back to front: the map, the search overlay while searching, one mode
// layer (guidance, route, or the browse column with the search bar), the browse list panel and
// the toast; over them the five sheets (place detail, route report, map improvement, invite
// QR code, Look Around).
//
// The map, the guidance and route layers, the map controls and the contents of the panel and
// of the detail, report and Look Around sheets are slots (`Component` properties) that other
// parts of the app fill; empty slots show nothing (the map a plain surface). The browse
// list, the route layer, the guidance layer, the detail sheet and the Look Around sheet (the
// map's `NavLookAroundSheet` at the screen's coordinate) have their own views by default. `friendQRSheet`
// and `improveAccuracyEntryView` are filled by the program; the defaults are small stand-ins.
// The QR sheet's item gets `inviteURL` and `username`. The detail sheet's item (by default
// `NavDetailSheet`) reports back through its signals `guide(destination)` ("Guide me there";
// the destination's fields by name), `contentHeight(height)` (its measured content) and
// `close()`, when it has them. `avatarView` and `canteenMenuView` are the program's views the
// detail sheet places; without them it uses the kit's initials circle and a stand-in.
Item {
    id: view
    objectName: "navigateView"

    property Component mapLayer: defaultMap
    property Component guidanceLayer: defaultGuidance
    property Component routeLayer: defaultRouteLayer
    property Component mapControls: defaultMapControls
    property Component browsePanelContent: defaultBrowseList
    property Component detailSheetContent: defaultDetail
    property Component reportSheetContent: null
    property Component lookAroundContent: defaultLookAround
    property Component friendQRSheet: defaultFriendQR
    property Component improveAccuracyEntryView: defaultImproveAccuracy
    // The program's avatar and canteen day-menu views, used by the place detail sheet; the
    // defaults are the kit's initials circle and a stand-in.
    property Component avatarView: null
    property Component canteenMenuView: null
    readonly property alias screen: screen

    NavigateScreen {
        id: screen
        showing: view.visible
        dark: AppPalette.dark
        reduceMotion: SystemPrefs.reduceMotion
    }

    Component {
        id: defaultMap
        NavMapLayer {
            objectName: "mapLayer"
            screen: view.screen
        }
    }
    Component {
        id: defaultLookAround
        NavLookAroundSheet {
            objectName: "lookAroundContent"
            latitude: view.screen.lookAroundLatitude
            longitude: view.screen.lookAroundLongitude
        }
    }
    Component {
        id: defaultMapControls
        NavMapControlsColumn {
            objectName: "mapControls"
            screen: view.screen
        }
    }
    Component {
        id: defaultGuidance
        NavGuidanceLayer { screen: view.screen }
    }
    Component {
        id: defaultDetail
        NavDetailSheet {
            screen: view.screen
            avatarView: view.avatarView
            canteenMenuView: view.canteenMenuView
        }
    }
    Component {
        id: defaultRouteLayer
        NavRouteLayer {
            screen: view.screen
            reportPickCard: Component {
                NavReportPickCard { model: view.screen.model }
            }
        }
    }
    Component {
        id: defaultBrowseList
        NavBrowseList { navScreen: view.screen }
    }
    Component {
        id: defaultFriendQR
        FriendQRStandIn {}
    }
    Component {
        id: defaultImproveAccuracy
        Item {}
    }

    Loader {
        id: body
        anchors.fill: parent
        active: screen.ready
        sourceComponent: layers
    }

    Component {
        id: layers

        Item {
            id: stack
            readonly property var navModel: screen.model
            readonly property var voice: screen.voice

            onWidthChanged: screen.reportMapSize(width, height)
            onHeightChanged: screen.reportMapSize(width, height)
            Component.onCompleted: screen.reportMapSize(width, height)

            // 1. The map; in a parchment theme it is inked in from the centre each time the
            // theme changes.
            InkReveal {
                objectName: "mapInkReveal"
                anchors.fill: parent
                active: ThemeStore.marauder
                origin: Qt.point(0.5, 0.5)
                trigger: ThemeStore.revision
                Loader {
                    anchors.fill: parent
                    sourceComponent: view.mapLayer !== null ? view.mapLayer : mapPlaceholder
                }
            }
            Component {
                id: mapPlaceholder
                Rectangle {
                    objectName: "mapPlaceholder"
                    color: AppPalette.surfaceSunken
                }
            }

            // 2. The search overlay: the live dictation line and the results under the bar.
            Rectangle {
                id: overlay
                objectName: "searchOverlay"
                anchors.fill: parent
                color: AppPalette.surface
                visible: screen.searchEngaged
                onVisibleChanged: if (visible) overlayFade.restart()
                NumberAnimation {
                    id: overlayFade
                    target: overlay
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: SystemPrefs.reduceMotion ? 0 : 200
                }

                Row {
                    id: listeningLine
                    objectName: "listeningLine"
                    x: 16
                    y: screen.searchBarH + 6 + 8
                    width: parent.width - 32
                    spacing: 8
                    visible: stack.voice.isListening
                    height: visible ? implicitHeight + 8 : 0
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "waveform"
                        color: AppPalette.accentStrong
                    }
                    Text {
                        width: parent.width - 30
                        text: stack.voice.transcript !== "" ? stack.voice.transcript : qsTr("Listening…")
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.accentStrong
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }

                NavSearchResultsList {
                    objectName: "resultsList"
                    navScreen: screen
                    anchors.left: parent.left
                    anchors.right: parent.right
                    y: listeningLine.y + listeningLine.height
                    height: parent.height - y
                    onFlicked: screen.searchFocused = false
                }
            }

            // 3. The mode layer.
            Loader {
                anchors.fill: parent
                sourceComponent: screen.modeLayer === "guidance" ? view.guidanceLayer
                               : screen.modeLayer === "route" ? view.routeLayer : browseTop
            }
            Component {
                id: browseTop
                Item {
                    id: browseLayer
                    // The search bar, chips and pills across the top, and the map controls at
                    // the right while they show.
                    NavMapCover {
                        screen: view.screen
                        part: "browse-top"
                        area: Qt.rect(0, 0, browseLayer.width, browseColumn.y + controlsRow.y - browseColumn.spacing)
                    }
                    NavMapCover {
                        screen: view.screen
                        part: "browse-controls"
                        active: controlsRow.visible && !controlsRow.hiddenByPanel && controlsLoader.item !== null
                        area: Qt.rect(browseColumn.x + controlsRow.x + controlsLoader.x, browseColumn.y + controlsRow.y,
                                      controlsLoader.width, Math.max(0, Math.min(controlsLoader.height, browseLayer.controlsLimit)))
                    }
                    // Where the controls end, in their own points: 8 above the highest sheet or
                    // panel, so none is drawn over it.
                    readonly property real controlsLimit: screen.bottomChromeTop - 8 - browseColumn.y - controlsRow.y
                    Binding {
                        target: controlsLoader.item
                        property: "limit"
                        value: browseLayer.controlsLimit
                        when: controlsLoader.item !== null && controlsLoader.item.limit !== undefined
                    }
                    Column {
                        id: browseColumn
                        objectName: "browseColumn"
                        x: 16
                        y: 6
                        width: parent.width - 32
                        spacing: 10

                        Rectangle {
                            width: parent.width
                            height: searchBar.height
                            radius: 16
                            color: AppPalette.surface
                            border.width: 0.5
                            border.color: AppPalette.hairline

                            NavSearchBar {
                                id: searchBar
                                objectName: "searchBar"
                                width: parent.width
                                text: stack.navModel.query
                                focused: screen.searchFocused
                                placeholder: qsTr("Search rooms, buildings, food…")
                                listening: stack.voice.isListening
                                micAvailable: screen.micAvailable
                                onEdited: (text) => stack.navModel.query = text
                                onFocusChange: (focused) => screen.searchFocused = focused
                                onMic: screen.micAction()
                                onCancel: screen.cancelAction()
                                onSubmit: screen.submitAction()
                                onHeightChanged: screen.reportSearchBarHeight(height)
                                Component.onCompleted: screen.reportSearchBarHeight(height)
                            }
                        }

                        Flickable {
                            objectName: "chipRow"
                            visible: !screen.searchEngaged
                            x: -16
                            width: parent.width + 32
                            height: chips.height
                            contentWidth: chips.width
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            Row {
                                id: chips
                                padding: 16
                                topPadding: 4
                                bottomPadding: 4
                                spacing: 8
                                Repeater {
                                    model: [
                                        { mode: "food", title: qsTr("Food"), symbol: "fork.knife" },
                                        { mode: "study", title: qsTr("Study places"), symbol: "books.vertical.fill" },
                                        { mode: "friends", title: qsTr("Friends"), symbol: "person.2.fill" }
                                    ]
                                    ChipView {
                                        required property var modelData
                                        title: modelData.title
                                        systemImage: modelData.symbol
                                        selected: stack.navModel.mode === modelData.mode
                                        tapAction: function () { screen.chipAction(modelData.mode) }
                                        Accessible.role: Accessible.Button
                                        Accessible.description: qsTr("Shows this list on the map")
                                        Accessible.selected: selected
                                    }
                                }
                            }
                        }

                        ErrorPill {
                            objectName: "venueErrorPill"
                            width: parent.width
                            visible: !screen.searchEngaged && screen.venueError !== ""
                            message: screen.venueError
                            retry: function () { screen.venueRetry() }
                        }

                        Row {
                            objectName: "dictationErrorRow"
                            width: parent.width
                            spacing: 8
                            visible: !screen.searchEngaged && stack.voice.errorMessage !== ""
                            ErrorPill {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 38
                                message: stack.voice.errorMessage
                            }
                            PressableButton {
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 30
                                implicitHeight: 30
                                focusPolicy: Qt.NoFocus
                                contentItem: Item {
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 15
                                        color: AppPalette.surfaceSunken
                                    }
                                    AppIcon {
                                        anchors.centerIn: parent
                                        name: "xmark"
                                        size: 12
                                        color: AppPalette.textSecondary
                                    }
                                }
                                Accessible.role: Accessible.Button
                                Accessible.name: qsTr("Dismiss")
                                Accessible.description: qsTr("Hides the voice search message")
                                onClicked: stack.voice.clearError()
                            }
                        }

                        // At the full panel the controls are hidden but keep their place.
                        Row {
                            id: controlsRow
                            objectName: "mapControlsRow"
                            readonly property bool hiddenByPanel: screen.browseListMode !== "" && screen.listDetent === 2
                            visible: !screen.searchEngaged
                            opacity: hiddenByPanel ? 0 : 1
                            enabled: !hiddenByPanel
                            Accessible.ignored: hiddenByPanel
                            layoutDirection: Qt.RightToLeft
                            width: parent.width
                            Loader { id: controlsLoader; sourceComponent: view.mapControls }
                        }
                    }
                }
            }

            // 4. The browse panel; it unfolds when it appears in the parchment theme. A panel
            // that a change of browse mode brings rises from the bottom edge on the mode spring
            // (`modeSpring.value`: 1 below the screen, 0 in place), and one that a change of
            // mode takes away slides out on it, showing what it showed; one that comes back
            // when a search ends is simply there again.
            SpringAnimator {
                id: modeSpring
                objectName: "modeSpring"
                response: 0.38
                dampingFraction: 0.86
                reduceMotion: SystemPrefs.reduceMotion
            }
            Connections {
                target: screen
                // A panel that comes back while it slides out turns round where it is.
                function onPanelRisesWithMode() { modeSpring.animate(modeSpring.running ? modeSpring.value : 1, 0) }
                function onPanelSinksWithMode() { modeSpring.animate(modeSpring.value, 1) }
            }
            Connections {
                target: modeSpring
                function onSettled() {
                    if (modeSpring.to !== 1)
                        return
                    screen.panelSank()
                    // Ready for a panel that comes back without a mode change (after a search).
                    modeSpring.jumpTo(0)
                }
            }
            Loader {
                id: panelLoader
                anchors.fill: parent
                active: screen.panelMode !== ""
                // A panel on its way out takes no touches.
                enabled: screen.browseListMode !== ""
                transform: Translate { y: modeSpring.value * panelLoader.height }
                sourceComponent: FoldOut {
                    objectName: "browseFold"
                    DraggablePanel {
                        id: browsePanel
                        objectName: "browsePanel"
                        anchors.fill: parent
                        // Where the panel rests at its detent.
                        readonly property real restHeight: [collapsedHeight, halfHeight, fullHeight][Math.max(0, Math.min(2, detent))]
                        property NavMapCover cover: NavMapCover {
                            screen: view.screen
                            part: "panel"
                            area: Qt.rect(0, browsePanel.height - browsePanel.restHeight, browsePanel.width, browsePanel.restHeight)
                        }
                        title: screen.browseListTitle
                        trailing: screen.browseListTrailing
                        detent: screen.listDetent
                        onDetentChanged: screen.listDetent = detent
                        scrollKey: screen.panelMode
                        bumpTrigger: screen.listBump
                        Loader { width: parent.width; sourceComponent: view.browsePanelContent }
                    }
                }
            }

            // 5. The toast; it takes no touches.
            NavToast {
                objectName: "toast"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24
                visible: text !== ""
                text: stack.navModel.toast
            }

            // The sheets, in their order.
            NavMapCover {
                screen: view.screen
                part: "detail"
                active: detailSheet.open
                area: Qt.rect(0, detailSheet.panel.restY, detailSheet.width, detailSheet.panel.height)
            }
            PresentedSheet {
                id: detailSheet
                objectName: "detailSheet"
                anchors.fill: parent
                open: stack.navModel.selectionId !== ""
                detents: [130 / Math.max(height, 1), screen.detailSheetH / Math.max(height, 1), 1.0]
                detentIndex: 1
                // The map stays usable up to the content's height; only the largest height dims it.
                backgroundInteraction: true
                // It opens at the content's height, not at the kit's default (the largest).
                onOpenChanged: if (open) detentIndex = 1
                onDismissRequested: screen.detailDismissed()
                Loader {
                    id: detailContent
                    anchors.fill: parent
                    sourceComponent: view.detailSheetContent
                }
                Connections {
                    target: detailContent.item
                    ignoreUnknownSignals: true
                    function onGuide(destination) { screen.guideTo(destination) }
                    function onContentHeight(height) { screen.detailContentHeight(height) }
                    function onClose() { screen.detailDismissed() }
                }
            }
            // The user's closing of the report sheet is the presenter's to judge (a quick report
            // ends); the model's own closes (spot picking, a sent report) never ask.
            NavReportPresenter {
                id: reportState
                model: screen.model
            }
            Component {
                id: defaultReport
                NavRouteReportSheet {
                    report: reportState
                    dismiss: function () { stack.navModel.reportSheet = false }
                }
            }
            PresentedSheet {
                objectName: "reportSheet"
                anchors.fill: parent
                open: stack.navModel.reportSheet
                onDismissRequested: reportState.dismissedByUser()
                Loader {
                    width: parent.width
                    height: parent.height
                    sourceComponent: view.reportSheetContent !== null ? view.reportSheetContent : defaultReport
                }
            }
            PresentedSheet {
                objectName: "contributeSheet"
                anchors.fill: parent
                open: screen.showContribute
                onDismissRequested: screen.showContribute = false
                Column {
                    width: parent.width
                    PressableButton {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        implicitHeight: 44
                        focusPolicy: Qt.NoFocus
                        contentItem: Text {
                            verticalAlignment: Text.AlignVCenter
                            text: qsTr("Done")
                            textFormat: Text.PlainText
                            font: AppFonts.buttonLabel
                            color: AppPalette.accentStrong
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Done")
                        Accessible.description: qsTr("Closes this screen")
                        onClicked: screen.showContribute = false
                    }
                    // Opening the sheet shows the screen afresh; closing it ends the screen.
                    Loader { width: parent.width; active: screen.showContribute; sourceComponent: view.improveAccuracyEntryView }
                }
            }
            PresentedSheet {
                objectName: "inviteSheet"
                anchors.fill: parent
                open: screen.showInvite
                detents: [0.5, 1.0]
                // Half the screen holds the code; the user may pull it up.
                openingDetent: 0
                onOpenChanged: if (open) screen.inviteSheetShown()
                onDismissRequested: screen.showInvite = false
                Loader {
                    id: inviteContent
                    width: parent.width
                    sourceComponent: view.friendQRSheet
                    onLoaded: {
                        item.inviteURL = Qt.binding(function () { return screen.inviteURL })
                        item.username = Qt.binding(function () { return screen.username })
                        // A content that can fit itself to the sheet's height is told it.
                        if ("fitHeight" in item)
                            item.fitHeight = Qt.binding(function () { return inviteContent.parent.height })
                    }
                }
            }
            PresentedSheet {
                objectName: "lookAroundSheet"
                anchors.fill: parent
                open: screen.lookAroundOpen
                detents: [0.5]
                detentIndex: 0
                onDismissRequested: screen.closeLookAround()
                Loader { width: parent.width; sourceComponent: view.lookAroundContent }
            }
        }
    }
}
