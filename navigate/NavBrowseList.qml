// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Navigate

// The browse panel's list for the screen's browse mode: today's canteens (loading, error with
// retry, "No canteens open today." with "Show map", the all-closed banner, cards), the study
// places of the focused building (loading, none with "Go to …", the sort and free-for menus,
// the free-for empty state with "Show all", cards) or the friends' empty state with "Invite a
// friend". A new mode rises 14 points while fading in (a plain fade under Reduce Motion).
// Card taps select and centre the place; their guide buttons only plan the route.
Item {
    id: list
    objectName: "browseList"

    property var navScreen: null
    readonly property string mode: navScreen ? navScreen.panelMode : ""

    implicitWidth: 358
    implicitHeight: body.item ? body.item.implicitHeight : 0

    NavBrowseController {
        id: ctrl
        screen: list.navScreen
    }

    Loader {
        id: body
        width: parent.width
        sourceComponent: list.mode === "food" ? foodList : list.mode === "study" ? studyList
                       : list.mode === "friends" ? friendsList : null
        onLoaded: {
            rise.stop()
            if (!SystemPrefs.reduceMotion)
                item.y = 14
            item.opacity = 0
            rise.start()
        }
        ParallelAnimation {
            id: rise
            NumberAnimation { target: body.item; property: "y"; to: 0; duration: 250; easing.type: Easing.OutCubic }
            NumberAnimation { target: body.item; property: "opacity"; to: 1; duration: 250 }
        }
    }

    Component {
        id: foodList
        Column {
            width: parent ? parent.width : 0
            spacing: 14
            Loader {
                width: parent.width
                active: ctrl.canteenState === "loading"
                visible: active
                sourceComponent: LoadingPlaceholder { objectName: "foodLoading"; count: 3; imageHeight: 0 }
            }
            Loader {
                width: parent.width
                active: ctrl.canteenState === "error"
                visible: active
                sourceComponent: ErrorPill {
                    objectName: "foodErrorPill"
                    message: ctrl.foodError
                    retry: function () { ctrl.retryCanteens() }
                }
            }
            Loader {
                width: parent.width
                active: ctrl.canteenState === "empty"
                visible: active
                sourceComponent: EmptyStateView {
                    objectName: "foodEmpty"
                    systemImage: "moon.zzz"
                    message: qsTr("No canteens open today.")
                    actionTitle: qsTr("Show map")
                    sleeping: true
                    action: function () { ctrl.showMap() }
                }
            }
            Row {
                objectName: "closedBanner"
                visible: ctrl.allClosed
                width: parent.width
                spacing: 8
                AppIcon {
                    id: moon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "moon.zzz"
                    color: AppPalette.textSecondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - moon.width - 8
                    text: qsTr("Nothing open right now — showing today's canteens")
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Repeater {
                model: ctrl.canteenState === "list" ? ctrl.canteenCards : []
                NavPlaceCard {
                    required property var modelData
                    width: parent.width
                    title: modelData.title
                    subtitle: modelData.subtitle
                    meta: modelData.meta
                    imageURL: modelData.imageURL
                    symbol: modelData.symbol
                    pillText: modelData.pillText
                    pillKind: modelData.pillKind
                    onTapped: ctrl.openCanteen(modelData.id)
                    onGuide: ctrl.guideToCanteen(modelData.id)
                }
            }
        }
    }

    // A menu chip: symbol, text, chevron; accent colours while its filter is in use.
    component FilterChip: T.AbstractButton {
        id: chip
        property string symbol
        property bool active: false
        readonly property color foreground: active ? AppPalette.accentStrong : AppPalette.textPrimary
        focusPolicy: Qt.NoFocus
        leftPadding: 12
        rightPadding: 12
        implicitWidth: chipRow.implicitWidth + leftPadding + rightPadding
        implicitHeight: Math.max(34, chipRow.implicitHeight + 8)
        Accessible.role: Accessible.Button
        background: Rectangle {
            objectName: "chipFill"
            radius: height / 2
            color: chip.active ? AppPalette.accentSoft : AppPalette.surfaceMuted
        }
        contentItem: Item {
            implicitWidth: chipRow.implicitWidth
            implicitHeight: chipRow.implicitHeight
            Row {
                id: chipRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.symbol
                    size: 13
                    color: chip.foreground
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.text
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    font.weight: Font.DemiBold
                    color: chip.foreground
                    maximumLineCount: 1
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 10
                    font.bold: true
                    color: chip.foreground
                }
            }
        }
    }

    // A row of a menu of exclusive choices; the model's value decides which one is checked.
    component Choice: C.MenuItem {
        id: choice
        property var value
        property var current
        property var choose: null
        checkable: true
        checked: value === current
        Accessible.name: text
        onTriggered: {
            choose(value)
            checked = Qt.binding(function () { return choice.value === choice.current })
        }
    }

    Component {
        id: studyList
        Column {
            width: parent ? parent.width : 0
            spacing: 14
            Loader {
                width: parent.width
                active: ctrl.studyState === "loading"
                visible: active
                sourceComponent: LoadingPlaceholder { objectName: "studyLoading"; count: 3; imageHeight: 0 }
            }
            Loader {
                width: parent.width
                active: ctrl.studyState === "none"
                visible: active
                sourceComponent: EmptyStateView {
                    objectName: "studyNone"
                    systemImage: "books.vertical"
                    message: qsTr("No study places mapped in this building.")
                    actionTitle: ctrl.goToTitle
                    action: function () { ctrl.goToDefaultBuilding() }
                }
            }
            Row {
                objectName: "studyFilterBar"
                visible: ctrl.studyState === "list" || ctrl.studyState === "filtered"
                spacing: 8
                FilterChip {
                    id: sortChip
                    objectName: "sortChip"
                    symbol: "arrow.up.arrow.down"
                    text: ctrl.sortChipText
                    active: ctrl.studySort !== "best"
                    Accessible.name: ctrl.sortSpoken
                    Accessible.description: qsTr("Chooses the order of the study places")
                    onClicked: sortMenu.popup(sortChip, 0, sortChip.height + 4)
                    C.Menu {
                        id: sortMenu
                        objectName: "sortMenu"
                        title: qsTr("Sort by")
                        Choice { text: qsTr("Best match"); value: "best"; current: ctrl.studySort; choose: ctrl.setStudySort }
                        Choice { text: qsTr("Least busy"); value: "leastBusy"; current: ctrl.studySort; choose: ctrl.setStudySort }
                        Choice { text: qsTr("Closest"); value: "closest"; current: ctrl.studySort; choose: ctrl.setStudySort }
                    }
                }
                FilterChip {
                    id: freeChip
                    objectName: "freeForChip"
                    symbol: "clock"
                    text: ctrl.freeForChipText
                    active: ctrl.freeForHours >= 1
                    Accessible.name: ctrl.freeForSpoken
                    Accessible.description: qsTr("Keeps only places free for long enough")
                    onClicked: freeMenu.popup(freeChip, 0, freeChip.height + 4)
                    C.Menu {
                        id: freeMenu
                        objectName: "freeForMenu"
                        title: qsTr("Free for at least")
                        Choice { text: qsTr("Any time"); value: 0; current: ctrl.freeForHours; choose: ctrl.setFreeForHours }
                        Choice { text: qsTr("At least 1 hour"); value: 1; current: ctrl.freeForHours; choose: ctrl.setFreeForHours }
                        Choice { text: qsTr("At least 2 hours"); value: 2; current: ctrl.freeForHours; choose: ctrl.setFreeForHours }
                        Choice { text: qsTr("At least 3 hours"); value: 3; current: ctrl.freeForHours; choose: ctrl.setFreeForHours }
                    }
                }
            }
            Loader {
                width: parent.width
                active: ctrl.studyState === "filtered"
                visible: active
                sourceComponent: EmptyStateView {
                    objectName: "studyFilteredEmpty"
                    systemImage: "clock"
                    message: ctrl.filteredEmptyMessage
                    actionTitle: qsTr("Show all")
                    action: function () { ctrl.clearFreeForFilter() }
                }
            }
            Repeater {
                model: ctrl.studyState === "list" ? ctrl.studyCards : []
                NavPlaceCard {
                    required property var modelData
                    width: parent.width
                    title: modelData.title
                    subtitle: modelData.subtitle
                    meta: modelData.meta
                    roomPhotoCode: modelData.roomPhotoCode
                    symbol: modelData.symbol
                    pillText: modelData.pillText
                    pillKind: modelData.pillKind
                    onTapped: ctrl.openStudyPlace(modelData.id)
                    onGuide: ctrl.guideToStudyPlace(modelData.id)
                }
            }
        }
    }

    Component {
        id: friendsList
        Item {
            width: parent ? parent.width : 0
            implicitHeight: friendsEmpty.implicitHeight + 10
            EmptyStateView {
                id: friendsEmpty
                objectName: "friendsEmpty"
                y: 10
                width: parent.width
                systemImage: "person.2.slash"
                message: ctrl.friendsMessage
                actionTitle: qsTr("Invite a friend")
                action: function () { ctrl.inviteFriend() }
            }
        }
    }
}
