// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// The socials tab until its screens exist: one lunch session model, shown by its phase: the
// start list ("Just me", then the user's groups), the swipe deck, or the round's result.
// `avatarView` draws the people on the result (the kit's initials circle when none is given).
Item {
    id: socials
    objectName: "socialsView"
    property Component avatarView: null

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

    Loader {
        objectName: "lunchResultLoader"
        anchors.fill: parent
        active: choices.phase === "recommendation"
        sourceComponent: FoodRecommendationView {
            model: lunch
            avatarView: socials.avatarView
        }
    }
}
