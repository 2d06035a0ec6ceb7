// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Diet, allergens to avoid and a price cap, saved by the model on its own a moment after the
// last change (no button). Until the profile has arrived the controls take no input, so an
// early tap cannot replace what the user stored.
ProfileSection {
    id: food

    required property var model

    header: qsTr("Food preferences")
    footer: qsTr("Hard constraints in Socials: dishes that don't fit are never suggested to your group.")

    ProfileToggleRow {
        objectName: "vegetarianSwitch"
        enabled: food.model.loaded
        opacity: enabled ? 1 : 0.5
        symbol: "leaf"
        title: qsTr("Vegetarian")
        on: food.model.vegetarian
        onFlipped: wanted => food.model.vegetarian = wanted
    }
    ProfileToggleRow {
        objectName: "veganSwitch"
        enabled: food.model.loaded
        opacity: enabled ? 1 : 0.5
        symbol: "leaf.fill"
        title: qsTr("Vegan")
        on: food.model.vegan
        onFlipped: wanted => food.model.vegan = wanted
    }
    Column {
        objectName: "allergens"
        x: 16
        width: parent.width - 32
        topPadding: 14
        bottomPadding: 14
        spacing: 8
        enabled: food.model.loaded
        opacity: enabled ? 1 : 0.5
        Text {
            text: qsTr("Avoid allergens")
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: AppPalette.textPrimary
        }
        FlowChips {
            objectName: "allergenChips"
            width: parent.width
            height: implicitHeight
            options: food.model.allergenOptions
            selected: food.model.allergens
            labelOf: option => food.model.allergenLabel(option)
            onToggled: option => food.model.toggleAllergen(option)
        }
    }
    Item {
        id: stepper
        objectName: "priceCap"
        width: parent.width
        implicitHeight: 52
        enabled: food.model.loaded
        opacity: enabled ? 1 : 0.5
        Accessible.role: Accessible.SpinBox
        Accessible.name: qsTr("Price cap")
        Accessible.description: food.model.priceCapText
        Accessible.onIncreaseAction: food.model.stepPriceCap(1)
        Accessible.onDecreaseAction: food.model.stepPriceCap(-1)

        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Price cap")
            textFormat: Text.PlainText
            font: AppFonts.body
            color: AppPalette.textPrimary
        }
        EqualDigitsText {
            objectName: "priceCapValue"
            anchors.right: buttons.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: food.model.priceCapText
            font: AppFonts.body
            color: AppPalette.textSecondary
        }
        Rectangle {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: steps.width
            height: steps.height
            radius: 8
            color: AppPalette.surfaceSunken
            Row {
                id: steps
                StepButton {
                    objectName: "priceCapDown"
                    glyph: "\u2212"
                    Accessible.name: qsTr("Lower the price cap")
                    enabled: food.model.canStepPriceCapDown
                    onClicked: food.model.stepPriceCap(-1)
                }
                Rectangle {
                    width: 1
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppPalette.hairline
                }
                StepButton {
                    objectName: "priceCapUp"
                    glyph: "+"
                    Accessible.name: qsTr("Raise the price cap")
                    enabled: food.model.canStepPriceCapUp
                    onClicked: food.model.stepPriceCap(1)
                }
            }
        }
    }
    Text {
        objectName: "foodSaveError"
        visible: text !== ""
        width: parent.width
        leftPadding: 16
        rightPadding: 16
        bottomPadding: 12
        text: food.model.saveError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFonts.footnote
        color: AppPalette.danger
    }

    // One half of the stepper: its glyph, faded while it cannot step.
    component StepButton: PressableButton {
        id: step
        property string glyph
        implicitWidth: 46
        implicitHeight: 32
        Accessible.role: Accessible.Button
        contentItem: Text {
            text: step.glyph
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: AppFonts.scaled(AppFonts.textFamily, 20, Font.Medium)
            color: AppPalette.textPrimary
            opacity: step.enabled ? 1 : 0.35
        }
    }
}
