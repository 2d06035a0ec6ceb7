// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// A canteen's menu inside its detail card: the title "Menu", the day chips (today, then the
// next weekdays), then the chosen day's dishes, "No menu published for this day.", "The menu
// couldn't be loaded." or the loading row. `canteen` is {id, name}; everything else is the
// `CanteenMenuModel`'s.
Column {
    id: view
    objectName: "canteenMenuView"
    property var canteen: null
    readonly property alias menu: menu

    spacing: 10

    CanteenMenuModel {
        id: menu
        canteenId: view.canteen && view.canteen.id ? view.canteen.id : ""
    }
    onVisibleChanged: if (visible) menu.refreshDays()

    Text {
        text: qsTr("Menu")
        textFormat: Text.PlainText
        font.family: AppFonts.body.family
        font.pixelSize: AppFonts.body.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.textPrimary
    }

    Flickable {
        width: parent.width
        height: chips.height
        contentWidth: chips.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: chips
            spacing: 8
            Repeater {
                model: menu.days
                PressableButton {
                    required property var modelData
                    required property int index
                    objectName: "menuDay_" + index
                    implicitHeight: Math.max(44, label.implicitHeight + 14)
                    implicitWidth: label.implicitWidth + 24
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checked: modelData.selected
                    onClicked: menu.select(index)
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width
                            height: label.implicitHeight + 14
                            radius: height / 2
                            color: modelData.selected ? AppPalette.accent : AppPalette.accentTint
                        }
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.family: AppFonts.footnote.family
                            font.pixelSize: AppFonts.footnote.pixelSize
                            font.weight: Font.DemiBold
                            color: modelData.selected ? AppPalette.surface : AppPalette.accentDeep
                        }
                    }
                }
            }
        }
    }

    Column {
        objectName: "menuDishes"
        width: parent.width
        spacing: 10
        visible: menu.state === "dishes"
        Repeater {
            model: menu.state === "dishes" ? menu.dishes : []
            DishMenuRow {
                required property var modelData
                objectName: "menuDish_" + modelData.id
                width: parent.width
                dish: modelData
            }
        }
    }
    Text {
        objectName: "menuMessage"
        width: parent.width
        visible: menu.state === "empty" || menu.state === "failed"
        text: menu.state === "failed" ? qsTr("The menu couldn't be loaded.") : qsTr("No menu published for this day.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
    Row {
        objectName: "menuLoading"
        visible: menu.state === "loading"
        spacing: 8
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            InkBlotLoader {
                anchors.centerIn: parent
                scale: 0.3
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Loading menu…")
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
