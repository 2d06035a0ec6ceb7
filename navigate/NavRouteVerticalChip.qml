// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui

// The stairs-or-lift choice of the shown route: a chip naming the choice in effect that opens
// a menu of the three choices and, once this route has its own choice, "Use for all routes".
// It cannot be opened while a route is being planned.
PressableButton {
    id: chip
    objectName: "stairsOrLiftChip"

    required property var navModel
    required property var routeModel
    readonly property bool active: routeModel.routeVertical !== "any"
    readonly property alias menu: menu

    enabled: !navModel.routeLoading
    focusPolicy: Qt.NoFocus
    leftPadding: 12
    rightPadding: 12
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(34, label.implicitHeight + 8)

    background: Rectangle {
        radius: height / 2
        color: chip.active ? AppPalette.accentSoft : AppPalette.surfaceSunken
    }
    contentItem: Item {
        Row {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            readonly property color tint: chip.active ? AppPalette.accentStrong : AppPalette.textPrimary
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.routeModel.routeVerticalSymbol
                size: 13
                color: label.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.routeModel.routeVerticalName
                textFormat: Text.PlainText
                font: AppFonts.captionLabel
                color: label.tint
                maximumLineCount: 1
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                font.bold: true
                color: label.tint
            }
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Stairs or lift: ") + routeModel.routeVerticalName
    Accessible.description: qsTr("Plans this route again preferring stairs or lifts")
    onClicked: {
        // "Use for all routes" is in the menu only while this route has its own choice; the menu
        // is sized for the items it holds when it opens.
        const holds = menu.count > 3
        if (routeModel.hasVerticalOverride && !holds)
            menu.addItem(useForAll)
        else if (!routeModel.hasVerticalOverride && holds)
            menu.takeItem(3)
        menu.contentItem.forceLayout()
        menu.open()
    }

    C.Menu {
        id: menu
        objectName: "stairsOrLiftMenu"
        // Under the chip and flush with its right edge, so it keeps the panel's margin rather
        // than running to the window's edge.
        x: chip.width - width
        y: chip.height

        NavRouteVerticalItem {
            value: "any"
            text: qsTr("Stairs or lift")
            routeModel: chip.routeModel
        }
        NavRouteVerticalItem {
            value: "stairs"
            text: qsTr("Prefer stairs")
            routeModel: chip.routeModel
        }
        NavRouteVerticalItem {
            value: "lift"
            text: qsTr("Prefer lift")
            routeModel: chip.routeModel
        }
        C.MenuItem {
            id: useForAll
            objectName: "useForAllRoutes"
            text: qsTr("Use for all routes")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: qsTr("Keeps this choice for every route")
            onTriggered: chip.routeModel.useForAllRoutes()
        }
    }
}
