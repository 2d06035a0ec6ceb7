// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// The swipe deck of a lunch: header (back to the groups, progress, "I'm done"), the three quick
// filters, the error pill, then exactly one content state (`FoodDeckScreen.contentState`): the
// card stack with its two round buttons, or loading, a failed start, no canteens open, filters
// hiding everything, counting the votes, or nothing eligible. Reads and drives `model` through
// its `FoodDeckScreen`; never navigates itself: its presenter follows the model's phase.
Item {
    id: deck
    objectName: "foodSwipeDeck"
    property FoodSessionModel model: null
    readonly property alias screen: screen

    FoodDeckScreen {
        id: screen
        model: deck.model
        reduceMotion: SystemPrefs.reduceMotion
    }

    Column {
        id: top
        y: 4
        width: parent.width
        spacing: 12

        // ---- header
        Item {
            x: 16
            width: parent.width - 32
            height: Math.max(backButton.implicitHeight, progressRow.implicitHeight)
            PressableButton {
                id: backButton
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: screen.title
                onClicked: screen.back()
                contentItem: Row {
                    spacing: 4
                    AppIcon {
                        name: "chevron.left"
                        size: 15
                        color: AppPalette.accentDeep
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "deckTitle"
                        text: screen.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, deck.width - 80 - (progressRow.visible ? progressRow.implicitWidth : 0))
                        font.family: AppFonts.subheadline.family
                        font.pixelSize: AppFonts.subheadline.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.accentDeep
                    }
                }
            }
            Row {
                id: progressRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.showsProgress
                spacing: 10
                Text {
                    objectName: "deckProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.progressText
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textSecondary
                }
                PressableButton {
                    objectName: "doneButton"
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("I'm done swiping")
                    Accessible.description: qsTr("Shows the result with the votes so far")
                    onClicked: screen.finish()
                    contentItem: Rectangle {
                        implicitWidth: doneLabel.implicitWidth + 24
                        implicitHeight: doneLabel.implicitHeight + 12
                        radius: height / 2
                        color: AppPalette.accentTint
                        Text {
                            id: doneLabel
                            anchors.centerIn: parent
                            text: qsTr("I'm done")
                            font.family: AppFonts.footnote.family
                            font.pixelSize: AppFonts.footnote.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.accentDeep
                        }
                    }
                }
            }
        }

        // ---- quick filters
        Flickable {
            width: parent.width
            height: chips.implicitHeight
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chips
                leftPadding: 16
                rightPadding: 16
                topPadding: 4
                bottomPadding: 4
                spacing: 8
                ChipView {
                    objectName: "vegetarianChip"
                    title: qsTr("Vegetarian")
                    systemImage: "leaf"
                    selected: deck.model ? deck.model.filterVegetarian : false
                    tapAction: () => screen.toggleVegetarian()
                }
                ChipView {
                    objectName: "veganChip"
                    title: qsTr("Vegan")
                    systemImage: "carrot"
                    selected: deck.model ? deck.model.filterVegan : false
                    tapAction: () => screen.toggleVegan()
                }
                ChipView {
                    objectName: "priceCapChip"
                    title: screen.priceCapTitle
                    systemImage: "banknote"
                    selected: deck.model ? deck.model.filterPriceCap : false
                    tapAction: () => screen.togglePriceCap()
                }
            }
        }

        // ---- error
        ErrorPill {
            objectName: "errorPill"
            visible: deck.model !== null && deck.model.errorText !== ""
            x: 16
            width: parent.width - 32
            message: deck.model ? deck.model.errorText : ""
            retry: () => screen.dismissError()
        }
    }

    // ---- content
    Item {
        id: contentArea
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: credit.top
        anchors.bottomMargin: 8
        width: parent.width
        readonly property string shown: screen.contentState

        LoadingPlaceholder {
            objectName: "loadingState"
            visible: contentArea.shown === "loading"
            x: 16
            width: parent.width - 32
            count: 1
            imageHeight: 300
        }
        Column {
            objectName: "countingState"
            visible: contentArea.shown === "counting"
            x: 16
            width: parent.width - 32
            spacing: 10
            LoadingPlaceholder {
                width: parent.width
                count: 1
                imageHeight: 300
            }
            Text {
                objectName: "countingText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Counting the votes…")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
        EmptyStateView {
            objectName: "noCanteensState"
            visible: contentArea.shown === "noCanteensOpen"
            anchors.centerIn: parent
            width: parent.width
            systemImage: "moon.zzz.fill"
            message: qsTr("No canteens open today.")
            actionTitle: qsTr("Back to groups")
            sleeping: true
            action: () => screen.back()
        }
        EmptyStateView {
            objectName: "filtersState"
            visible: contentArea.shown === "filtersExcludeAll"
            anchors.centerIn: parent
            width: parent.width
            systemImage: "line.3.horizontal.decrease.circle"
            message: qsTr("No dishes match these filters.")
            actionTitle: qsTr("Clear filters")
            action: () => screen.clearFilters()
        }
        EmptyStateView {
            objectName: "nothingEligibleState"
            visible: contentArea.shown === "nothingEligible"
            anchors.centerIn: parent
            width: parent.width
            systemImage: "fork.knife"
            message: qsTr("No dishes today match your food preferences.")
            actionTitle: qsTr("Show the group result")
            action: () => screen.showGroupResult()
        }
        Column {
            objectName: "startFailedState"
            visible: contentArea.shown === "startFailed"
            anchors.centerIn: parent
            width: parent.width
            spacing: 0
            EmptyStateView {
                width: parent.width
                systemImage: "exclamationmark.circle.fill"
                message: qsTr("Lunch couldn't start.")
                actionTitle: qsTr("Try again")
                action: () => screen.retryStart()
            }
            SecondaryButton {
                objectName: "backToGroupsButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Back to groups")
                Accessible.name: text
                onClicked: screen.back()
            }
        }

        FoodSwipeStack {
            id: stack
            objectName: "cardsState"
            visible: contentArea.shown === "cards"
            anchors.fill: parent
            screen: screen
        }
    }

    // ---- credit
    Text {
        id: credit
        objectName: "credit"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: screen.credit
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.family: AppFonts.caption.family
        font.pixelSize: 11 * AppFonts.textScale
        color: AppPalette.textTertiary
    }
}
