// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// The result of a lunch round: the header (title, progress, the leading or decided-by line,
// "Decide now" for the starter), the error pill, then the top pick with at most two runner-ups,
// the empty state or the loading placeholder, the dishes liked together, who has finished, and
// the actions ("We ate · new round" behind a confirmation, "Swipe again", "Change group").
// Confetti covers it for a moment when the round is decided. Everything it shows comes from
// its `FoodResultScreen`; live updates run while it is visible (the tab being shown).
Item {
    id: result
    objectName: "foodRecommendation"
    property FoodSessionModel model: null
    property Component avatarView: null
    readonly property alias screen: screen
    readonly property var v: screen.view
    property bool confirmNewRound: false

    FoodResultScreen {
        id: screen
        model: result.model
        showing: result.visible
        parchment: ThemeStore.marauder
    }
    Connections {
        target: screen
        function onRefreshed() { pull.refreshing = false }
    }

    Flickable {
        id: scroll
        objectName: "resultScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 30
        clip: true

        Column {
            id: column
            x: 16
            width: scroll.width - 32
            spacing: 14

            // ---- header
            Column {
                width: parent.width
                topPadding: 4
                spacing: 6
                BrandTitle {
                    objectName: "resultTitle"
                    width: parent.width
                    text: result.v.title
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    StatusPill {
                        objectName: "progressPill"
                        visible: result.v.progressText !== ""
                        text: result.v.progressText
                        systemImage: result.v.progressSymbol
                        kind: result.v.progressKind === "green" ? StatusPill.Green : StatusPill.Tint
                    }
                    Text {
                        objectName: "liveHint"
                        visible: text !== ""
                        text: result.v.liveHint
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
                Text {
                    objectName: "leadingLine"
                    width: parent.width
                    visible: text !== ""
                    text: result.v.leadingLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                }
                Text {
                    objectName: "decidedByLine"
                    width: parent.width
                    visible: text !== ""
                    text: result.v.decidedByLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
                SecondaryButton {
                    objectName: "decideNowButton"
                    visible: result.v.showsDecideNow
                    enabled: result.v.decideEnabled
                    text: qsTr("Decide now")
                    Accessible.name: text
                    onClicked: screen.decide()
                }
            }

            ErrorPill {
                objectName: "resultError"
                width: parent.width
                visible: result.v.error !== ""
                message: result.v.error
                retry: function () { screen.refresh() }
            }

            // ---- main block
            Column {
                objectName: "resultCards"
                width: parent.width
                spacing: 14
                visible: result.v.mainBlock === "cards"
                FoodTopPickCard {
                    width: parent.width
                    card: result.v.top
                    avatarView: result.avatarView
                    onGuide: screen.guide(-1)
                }
                ScreenTitle {
                    visible: result.v.runnerUps.length > 0
                    topPadding: 6
                    text: qsTr("Runner-ups")
                }
                Repeater {
                    model: result.v.runnerUps
                    FoodRunnerUpCard {
                        required property var modelData
                        required property int index
                        objectName: "runnerUp_" + index
                        width: parent.width
                        card: modelData
                        onGuide: screen.guide(index)
                    }
                }
            }
            EmptyStateView {
                objectName: "resultEmpty"
                width: parent.width
                visible: result.v.mainBlock === "empty"
                systemImage: result.v.emptySymbol
                message: result.v.emptyMessage
                sleeping: result.v.emptySleeping
            }
            LoadingPlaceholder {
                objectName: "resultLoading"
                width: parent.width
                visible: result.v.mainBlock === "loading"
                count: 2
                imageHeight: 160
            }

            // ---- liked together
            ScreenTitle {
                objectName: "likedHeader"
                visible: result.v.liked.length > 0
                topPadding: 6
                text: result.v.likedHeader
            }
            Repeater {
                model: result.v.liked
                FoodLikedTogetherRow {
                    required property var modelData
                    objectName: "liked_" + modelData.key
                    width: column.width
                    row: modelData
                    avatarView: result.avatarView
                }
            }

            // ---- who has finished
            ScreenTitle {
                objectName: "progressHeader"
                visible: result.v.members.length > 0
                topPadding: 6
                text: result.v.progressHeader
            }
            CardSurface {
                visible: result.v.members.length > 0
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: result.v.members
                        Item {
                            required property var modelData
                            objectName: "member_" + modelData.userId
                            width: parent.width
                            height: 30
                            FoodAvatar {
                                id: face
                                anchors.verticalCenter: parent.verticalCenter
                                avatarView: result.avatarView
                                name: modelData.avatarName
                                photoUrl: modelData.photoUrl
                                size: 28
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                x: face.width + 10
                                width: parent.width - x - status.width - 10
                                text: modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFonts.subheadline
                                color: AppPalette.textPrimary
                            }
                            Item {
                                id: status
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: modelData.done ? donePill.implicitWidth : statusText.implicitWidth
                                height: parent.height
                                StatusPill {
                                    id: donePill
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: modelData.done
                                    kind: StatusPill.Green
                                    systemImage: "checkmark"
                                    text: modelData.status
                                }
                                Text {
                                    id: statusText
                                    objectName: "memberStatus"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !modelData.done
                                    text: modelData.status
                                    textFormat: Text.PlainText
                                    font: AppFonts.footnote
                                    color: AppPalette.textSecondary
                                }
                            }
                        }
                    }
                }
            }

            ThemedDivider {
                width: parent.width
            }

            // ---- actions
            Column {
                width: parent.width
                spacing: 8
                PrimaryButton {
                    objectName: "newRoundButton"
                    fullWidth: true
                    width: parent.width
                    text: qsTr("We ate · new round")
                    Accessible.name: text
                    onClicked: result.confirmNewRound = true
                }
                Row {
                    width: parent.width
                    spacing: 8
                    SecondaryButton {
                        objectName: "swipeAgainButton"
                        fullWidth: true
                        width: (parent.width - 8) / 2
                        enabled: result.v.swipeAgainEnabled
                        text: qsTr("Swipe again")
                        Accessible.name: text
                        onClicked: screen.restart()
                    }
                    SecondaryButton {
                        objectName: "changeGroupButton"
                        fullWidth: true
                        width: (parent.width - 8) / 2
                        text: qsTr("Change group")
                        Accessible.name: text
                        onClicked: screen.reset()
                    }
                }
            }
        }
    }
    PullToRefresh {
        id: pull
        objectName: "resultPull"
        x: scroll.x
        y: scroll.y
        width: scroll.width
        target: scroll
        onRefresh: {
            refreshing = true
            screen.pullRefresh()
        }
    }

    ConfettiView {
        objectName: "resultConfetti"
        anchors.fill: parent
        visible: screen.showConfetti
        duration: 2.4
    }

    ConfirmationDialog {
        objectName: "newRoundDialog"
        open: result.confirmNewRound
        title: qsTr("End this round for the whole group?")
        message: qsTr("It stays in the history. Everyone swipes again from scratch, e.g. for dinner.")
        confirmText: qsTr("Start a new round")
        confirmEnabled: result.v.newRoundEnabled
        onConfirmed: {
            result.confirmNewRound = false
            screen.newRound()
        }
        onCancelled: result.confirmNewRound = false
    }
}
