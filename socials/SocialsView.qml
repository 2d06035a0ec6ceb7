// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// The socials tab until its screens exist: one lunch session model, shown by its phase: the
// start list ("Just me", then the user's groups), the swipe deck, or a stand-in for the result
// (the leading canteen, "Counting the votes…" until the server named one, and "Change group").
Item {
    id: socials
    objectName: "socialsView"

    FoodSessionModel {
        id: lunch
        objectName: "lunchModel"
    }
    LunchGroupChoices {
        id: choices
        objectName: "lunchChoices"
        model: lunch
    }
    readonly property alias lunch: lunch

    Column {
        objectName: "lunchStart"
        visible: choices.phase === "groups"
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        ScreenTitle {
            width: parent.width
            text: qsTr("Socials")
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Group lunch: who are you eating with today?")
            color: AppPalette.textSecondary
            font: AppFonts.body
        }
        Repeater {
            model: choices.choices
            SecondaryButton {
                required property var modelData
                objectName: "lunchChoice_" + modelData.id
                fullWidth: true
                width: parent.width
                text: modelData.name
                Accessible.name: modelData.name
                onClicked: lunch.startWith(modelData.id)
            }
        }
    }

    Loader {
        objectName: "lunchDeckLoader"
        anchors.fill: parent
        active: choices.phase === "swiping"
        sourceComponent: FoodSwipeDeckView {
            model: lunch
        }
    }

    Column {
        objectName: "lunchResult"
        visible: choices.phase === "recommendation"
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 14

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: choices.leadingCanteen !== "" ? "fork.knife" : "hourglass"
            size: 34
            color: AppPalette.accent
        }
        Text {
            objectName: "leadingCanteen"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: choices.leadingCanteen !== "" ? choices.leadingCanteen : qsTr("Counting the votes…")
            font: AppFonts.screenTitle
            color: AppPalette.textPrimary
        }
        SecondaryButton {
            objectName: "changeGroupButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Change group")
            Accessible.name: text
            onClicked: lunch.reset()
        }
    }
}
