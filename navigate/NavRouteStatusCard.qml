// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Navigate

// The small card that says what the route planner does before a route can be shown: waiting
// for a first fix, planning, a failed request (with retry, and a route with stairs after a
// failed step-free one) or the choice of a start. One state at a time, by the precedence of
// `routeModel.statusState`; stateless, every button calls the models.
Item {
    id: card
    objectName: "routeStatusCard"

    required property var navModel
    required property var routeModel
    readonly property string shownState: routeModel.statusState

    implicitHeight: column.implicitHeight + 32

    GlassCard { anchors.fill: parent }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        // Waiting for a first fix.
        Row {
            width: parent.width
            spacing: 12
            visible: card.shownState === "locating"
            C.BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 28
                implicitHeight: 28
                running: parent.visible
                palette.dark: AppPalette.accent
                Accessible.ignored: true
            }
            Column {
                width: parent.width - 40
                spacing: 2
                Text {
                    width: parent.width
                    text: qsTr("Finding your position…")
                    textFormat: Text.PlainText
                    font: AppFonts.buttonLabel
                    color: AppPalette.textPrimary
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: qsTr("Starting the route as soon as we have a fix.")
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
        SecondaryButton {
            visible: card.shownState === "locating"
            text: qsTr("Pick a start instead")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: qsTr("Stops waiting for your position and lets you choose a start")
            onClicked: card.navModel.cancelPositionWait()
        }

        // Planning.
        Row {
            width: parent.width
            spacing: 12
            visible: card.shownState === "loading"
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: ThemeStore.marauder ? 40 : 36
                height: width
                InkBlotLoader {
                    visible: ThemeStore.marauder
                    anchors.centerIn: parent
                    scale: 0.6
                }
                SkeletonBlock {
                    visible: !ThemeStore.marauder
                    anchors.fill: parent
                    blockWidth: 36
                    blockHeight: 36
                    radius: 18
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - cancelLoading.width - 2 * parent.spacing
                spacing: 6
                Text {
                    width: parent.width
                    text: qsTr("Finding the best way…")
                    textFormat: Text.PlainText
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                    wrapMode: Text.Wrap
                }
                SkeletonBlock {
                    visible: !ThemeStore.marauder
                    blockWidth: 140
                    blockHeight: 12
                    radius: 7
                }
            }
            SecondaryButton {
                id: cancelLoading
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Cancel")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Stops planning the route")
                onClicked: card.navModel.clearRoute()
            }
        }

        // A failed request.
        ErrorPill {
            objectName: "routeErrorPill"
            width: parent.width
            visible: card.shownState === "error"
            message: card.navModel.routeError
            retry: function () { card.routeModel.retry() }
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: card.shownState === "error"
            PrimaryButton {
                visible: card.navModel.stepFreeFailed
                text: qsTr("Show a route with stairs")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Only for this route; step-free stays on in your settings")
                onClicked: card.routeModel.showRouteWithStairs()
            }
            SecondaryButton {
                text: qsTr("Cancel")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Closes the route")
                onClicked: card.navModel.clearRoute()
            }
        }

        // Choosing a start.
        Text {
            width: parent.width
            visible: card.shownState === "choosingStart"
            text: qsTr("Where do you start?")
            textFormat: Text.PlainText
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
        }
        Text {
            width: parent.width
            visible: card.shownState === "choosingStart"
            text: qsTr("Search a room or entrance above, drop onto the map centre, or route from where you are.")
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
        Flow {
            width: parent.width
            spacing: 8
            visible: card.shownState === "choosingStart"
            PrimaryButton {
                text: qsTr("Use map centre")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Starts the route at the centre of the map")
                onClicked: card.navModel.useMapCentreAsStart()
            }
            SecondaryButton {
                text: qsTr("My position")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Starts the route where you are")
                onClicked: card.navModel.useMyLocationAsStart()
            }
            SecondaryButton {
                text: qsTr("Cancel")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: qsTr("Closes the route")
                onClicked: card.navModel.clearRoute()
            }
        }
    }
}
