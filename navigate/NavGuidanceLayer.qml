// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The navigate screen's layer while a route is followed live. At the top the banner, the venue
// error and at most one notice card (a failed re-plan, a floor change ahead, off the route);
// under them on the right the floor switcher, the heading toggle and "Not possible here"; at the bottom the
// recenter pill while the map was moved away, and the bottom bar, the report spot card or, at
// the end, the arrival card. `screen` is the navigate screen.
Item {
    id: guidanceLayer
    objectName: "guidanceLayer"

    required property NavigateScreen screen
    readonly property bool arrived: screen.guidanceArrived || presenter.arrived
    readonly property alias guidance: presenter

    NavGuidancePresenter {
        id: presenter
        model: guidanceLayer.screen.model
    }

    // The banner and cards across the top, the controls at the right, the bar at the bottom:
    // the route ahead is framed between them.
    NavMapCover {
        screen: guidanceLayer.screen
        part: "guidance-top"
        area: Qt.rect(0, 0, guidanceLayer.width, top.y + Math.max(0, controls.y - top.spacing))
    }
    NavMapCover {
        screen: guidanceLayer.screen
        part: "guidance-controls"
        area: Qt.rect(top.x + controls.x, top.y + controls.y, controls.width, Math.min(controls.height, controls.limit))
    }
    NavMapCover {
        screen: guidanceLayer.screen
        part: "guidance-bottom"
        area: Qt.rect(0, bottom.y, guidanceLayer.width, bottom.height)
    }

    Column {
        id: top
        objectName: "guidanceTop"
        x: 16
        y: 6
        width: parent.width - 32
        spacing: 10

        NavGuideBanner {
            width: parent.width
            visible: !guidanceLayer.arrived && presenter.bannerShown
            guidance: presenter
        }
        ErrorPill {
            objectName: "guidanceVenueError"
            width: parent.width
            visible: !guidanceLayer.arrived && guidanceLayer.screen.venueError !== ""
            message: guidanceLayer.screen.venueError
            retry: function () { guidanceLayer.screen.venueRetry() }
        }
        NavGuideNoticeCard {
            objectName: "guideNotice"
            width: parent.width
            visible: !guidanceLayer.arrived && presenter.noticeShown
            systemImage: presenter.noticeSymbol
            title: presenter.noticeTitle
            message: presenter.noticeMessage
            actionTitle: presenter.noticeActionTitle
            actionHint: qsTr("Plans a new way from where you are")
            busy: presenter.noticeBusy
            action: function () { presenter.reroute() }
        }
        Column {
            id: controls
            objectName: "guidanceControls"
            // A control whose bottom would reach the bottom bar (or the arrival card) fades out
            // and keeps its place, so none is drawn over the bar's buttons.
            readonly property real limit: bottom.y - 8 - top.y - y
            anchors.right: parent.right
            spacing: 10
            // The floors stay to the end: the arrival floor can be looked at, and a route over
            // several floors shown one by one.
            NavMapControls {
                id: floors
                screen: guidanceLayer.screen
            }
            NavFloorSwitcher {
                objectName: "guideFloorSwitcher"
                readonly property bool clear: y + height <= controls.limit
                anchors.horizontalCenter: parent.horizontalCenter
                visible: floors.levels.length > 0
                opacity: clear ? 1 : 0
                enabled: clear
                Accessible.ignored: !clear
                levels: floors.levels
                selected: guidanceLayer.screen.model.levelId
                highlighted: guidanceLayer.screen.model.routeLevelIds
                onSelect: (levelId) => guidanceLayer.screen.model.pickFloor(levelId)
            }
            RoundIconButton {
                objectName: "headingToggle"
                readonly property bool clear: y + height <= controls.limit
                visible: !guidanceLayer.arrived
                opacity: clear ? 1 : 0
                enabled: clear
                Accessible.ignored: !clear
                size: 44
                systemImage: presenter.headingSymbol
                tinted: presenter.headingTinted
                tapAction: function () { presenter.toggleOrientation() }
                Accessible.role: Accessible.Button
                Accessible.name: presenter.headingLabel
                Accessible.description: qsTr("Switches between north up and heading up")
            }
            RoundIconButton {
                objectName: "notPossibleHere"
                readonly property bool clear: y + height <= controls.limit
                visible: !guidanceLayer.arrived
                opacity: clear ? 1 : 0
                enabled: clear
                Accessible.ignored: !clear
                size: 44
                systemImage: "nosign"
                tinted: false
                tapAction: function () { presenter.reportHere() }
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Not possible here")
                Accessible.description: qsTr("Flag the spot where you are; your route then avoids it")
            }
        }
    }

    Column {
        id: bottom
        objectName: "guidanceBottom"
        width: parent.width
        anchors.bottom: parent.bottom
        spacing: 10
        move: Transition {
            NumberAnimation { properties: "y"; duration: 200; easing.type: Easing.OutQuad }
        }

        Item {
            width: parent.width
            height: recenter.implicitHeight
            visible: presenter.panned
            opacity: presenter.panned ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
            NavRecenterButton {
                id: recenter
                x: 16
                tapAction: function () { presenter.recenter() }
            }
        }
        NavArrivalCard {
            width: parent.width
            visible: guidanceLayer.arrived
            guidance: presenter
        }
        Item {
            width: parent.width
            height: pick.height + 12
            visible: !guidanceLayer.arrived && presenter.reportPicking
            NavReportPickCard {
                id: pick
                x: 16
                width: parent.width - 32
                model: guidanceLayer.screen.model
            }
        }
        NavGuideBottomBar {
            width: parent.width
            visible: !guidanceLayer.arrived && !presenter.reportPicking
            guidance: presenter
        }
    }
}
