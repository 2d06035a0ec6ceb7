// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Hunt

// The beacon hunt: the header card with the position and heard pills, the error line, the
// target card, the map with its legend, the nearby beacons and the tips, and the award banner
// over the bottom. The entry screen hands its `screen`, whose server interface and position
// source the hunt takes. The session runs while the page shows (and while the map placement
// sheet or the camera placement is over it); the trophy pushes the leaderboard on the entry's
// stack. The camera placement covers the whole page while it is open.
Item {
    id: view
    objectName: "beaconHuntView"

    // The entry screen (its interface and position source); set by the entry's loader.
    property var screen: null
    readonly property BeaconHuntScreen hunt: huntScreen
    property bool showManual: false
    property bool showCamera: false
    // The camera placement hides the page: the page takes no taps then, not even those the
    // cover leaves (the camera's picture, a door row's tap handler).
    readonly property bool pageUsable: !showCamera

    width: parent ? parent.width : 390
    height: parent ? parent.height : 760

    BeaconHuntScreen {
        id: huntScreen
        showing: view.screen !== null && view.visible
        placementOpen: view.showManual || view.showCamera
    }
    onScreenChanged: if (screen) huntScreen.adoptEntry(screen)
    Component.onCompleted: if (screen) huntScreen.adoptEntry(screen)

    // The stack this page sits on (the entry's), for the leaderboard.
    function stack() {
        for (let p = view.parent; p; p = p.parent) {
            if (typeof p.push === "function" && p.depth !== undefined)
                return p
        }
        return null
    }
    function openLeaderboard() {
        const s = stack()
        if (s)
            s.push(leaderboardPage)
    }

    Rectangle { anchors.fill: parent; color: AppPalette.background }

    Item {
        id: bar
        enabled: view.pageUsable
        width: parent.width
        height: 44
        Text {
            anchors.centerIn: parent
            text: qsTr("Beacon hunt")
            font.family: AppFonts.buttonLabel.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
        }
        AppIcon {
            objectName: "trophyButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "trophy"
            size: 20
            color: AppPalette.accent
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Beacon leaderboard")
            TapHandler { onTapped: view.openLeaderboard() }
        }
    }

    Flickable {
        id: page
        objectName: "huntPage"
        enabled: view.pageUsable
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollIndicator.vertical: ScrollIndicator { }

        Column {
            id: column
            x: 16
            width: page.width - 32
            topPadding: 16
            bottomPadding: 80
            spacing: 14

            CardSurface {
                objectName: "huntHeader"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Row {
                        width: parent.width
                        spacing: 14
                        Rectangle {
                            width: 52; height: 52; radius: 26
                            color: AppPalette.accentTint
                            AppIcon { anchors.centerIn: parent; name: "sensor.tag.radiowaves.forward"; size: 24; color: AppPalette.accent }
                        }
                        Column {
                            width: parent.width - 66
                            spacing: 4
                            ScreenTitle { width: parent.width; wrapMode: Text.Wrap; text: qsTr("Who finds the most markers?") }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: qsTr("QHV's ~12,000 beacons are small white boxes on walls and ceilings. Follow the signal, find one, and pin it with the camera. Every pinned beacon makes everyone's blue dot more accurate.")
                                font: AppFonts.subheadline
                                color: AppPalette.textSecondary
                            }
                        }
                    }
                    Row {
                        spacing: 8
                        StatusPill {
                            objectName: "positionPill"
                            text: huntScreen.header.positionText || ""
                            kind: huntScreen.header.positionKind || 0
                            systemImage: "location.fill"
                        }
                        StatusPill {
                            objectName: "heardPill"
                            text: huntScreen.header.heardText || ""
                            kind: huntScreen.header.heardKind || 0
                            systemImage: "antenna.radiowaves.left.and.right"
                        }
                        BusyIndicator {
                            objectName: "huntSpinner"
                            visible: huntScreen.header.loading === true
                            running: visible
                            padding: 0
                            width: 20; height: 20
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Text {
                        objectName: "scannerNotice"
                        visible: text !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: huntScreen.header.scannerNotice || ""
                        font: AppFonts.footnote
                        color: AppPalette.danger
                    }
                }
            }

            ErrorPill {
                objectName: "huntError"
                visible: message !== ""
                width: parent.width
                message: huntScreen.header.message || ""
                retry: function () { huntScreen.refresh() }
            }

            BeaconMeterCard {
                objectName: "targetCard"
                visible: huntScreen.target.title !== undefined
                width: parent.width
                target: huntScreen.target
                onManual: view.showManual = true
                onPlace: view.showCamera = true
                onClose: huntScreen.closeTarget()
            }

            HuntMapSection {
                objectName: "huntMap"
                width: parent.width
                hunt: huntScreen
            }

            CardSurface {
                objectName: "nearbyCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 4
                    Item {
                        width: parent.width
                        height: 28
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Nearby beacons")
                            font.family: AppFonts.buttonLabel.family
                            font.pixelSize: AppFonts.body.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.textPrimary
                            Accessible.role: Accessible.Heading
                        }
                        AppIcon {
                            objectName: "refreshButton"
                            // Off while a load runs: its taps and the screen reader's press alike.
                            enabled: huntScreen.header.loading !== true
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.clockwise"
                            size: 18
                            color: AppPalette.accent
                            opacity: enabled ? 1 : 0.4
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Refresh")
                            TapHandler { onTapped: huntScreen.refresh() }
                        }
                    }
                    Text {
                        objectName: "emptyText"
                        visible: text !== ""
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8
                        wrapMode: Text.Wrap
                        text: huntScreen.header.emptyText || ""
                        font: AppFonts.subheadline
                        color: AppPalette.textSecondary
                    }
                    Repeater {
                        model: huntScreen.items
                        Column {
                            required property int index
                            required property var model
                            width: parent.width
                            BeaconRow {
                                objectName: "beaconRow_" + parent.index
                                width: parent.width
                                key: parent.model.key
                                symbol: parent.model.symbol
                                tint: parent.model.tint
                                modeTag: parent.model.modeTag
                                modeTint: parent.model.modeTint
                                subtitle: parent.model.subtitle
                                liveText: parent.model.liveText
                                distanceText: parent.model.distanceText
                                hasArrow: parent.model.hasArrow
                                arrowDeg: parent.model.arrowDeg
                                pointsText: parent.model.pointsText
                                selected: parent.model.selected
                                onTapped: huntScreen.items.select(parent.index)
                            }
                            Rectangle {
                                visible: !parent.model.last
                                width: parent.width
                                height: 1
                                color: AppPalette.hairline
                            }
                        }
                    }
                }
            }

            CardSurface {
                objectName: "tipsCard"
                visible: huntScreen.tips.length > 0
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 6
                    Text {
                        text: qsTr("Tips")
                        font.family: AppFonts.buttonLabel.family
                        font.pixelSize: AppFonts.body.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    Repeater {
                        model: huntScreen.tips
                        Row {
                            required property string modelData
                            width: parent.width
                            spacing: 8
                            AppIcon { name: "lightbulb"; size: 15; color: AppPalette.textSecondary }
                            Text {
                                width: parent.width - 24
                                text: parent.modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 6
                                elide: Text.ElideRight
                                font: AppFonts.subheadline
                                color: AppPalette.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }
    PullToRefresh {
        id: pull
        enabled: view.pageUsable
        x: page.x
        y: page.y
        width: page.width
        target: page
        refreshing: huntScreen.header.loading === true
        onRefresh: huntScreen.refresh()
    }

    // The newest award over the bottom centre, until the screen clears them.
    Rectangle {
        id: banner
        objectName: "awardBanner"
        readonly property bool shown: huntScreen.awardText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: shown ? parent.height - height - 24 : parent.height + 8
        opacity: shown ? 1 : 0
        width: award.implicitWidth + 32
        height: award.implicitHeight + 20
        radius: height / 2
        color: AppPalette.surface
        // The capsule has the card's fill and lies over cards: its shadow (and, in the dark
        // scheme, where a shadow does not show, a hairline) sets it off from the rows under it.
        border.width: AppPalette.dark ? 0.5 : 0
        border.color: AppPalette.dark ? AppPalette.hairline : "transparent"
        Behavior on y { NumberAnimation { duration: AppMotion.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: AppMotion.reduceMotion ? 0 : 250 } }
        SoftShadow {
            z: -1
            anchors.fill: parent
            radius: banner.radius
            blur: 5
            offsetY: 2
            shadowOpacity: 0.14
        }
        AwardLine {
            id: award
            anchors.centerIn: parent
            maxWidth: view.width - 64
            text: huntScreen.awardText
        }
    }

    PresentedSheet {
        id: manualSheet
        objectName: "manualSheet"
        anchors.fill: parent
        open: view.showManual
        cornerRadius: 20
        onDismissRequested: view.showManual = false
        Loader {
            anchors.fill: parent
            active: view.showManual
            sourceComponent: BeaconManualPlaceView {
                model: huntScreen.makeManualPlace(this)
                hunt: huntScreen
                onClosed: view.showManual = false
            }
        }
    }

    // The camera placement over the whole page; closing it ends its camera, not the hunt.
    Loader {
        id: cameraCover
        objectName: "cameraCover"
        anchors.fill: parent
        active: view.showCamera
        sourceComponent: BeaconPlaceView {
            hunt: huntScreen
            onClosed: view.showCamera = false
        }
    }

    Component {
        id: leaderboardPage
        BeaconLeaderboardView {
            model: huntScreen.makeLeaderboard(this)
            onBack: view.stack().pop()
        }
    }
}
