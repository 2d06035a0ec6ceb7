// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The group favourite (later the decided canteen): the dish photo with its badge (a pill, or a
// wax seal in the parchment theme), the canteen and dish names with the price, the walk and
// hours pills, every member's face (ringed and checked when they said yes) and "Guide me
// there". `card` is `FoodResultScreen.view.top`; `guide` runs the tap.
CardSurface {
    id: pick
    objectName: "topPickCard"
    property var card: ({})
    property Component avatarView: null
    signal guide()

    Column {
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: 190
            RemoteImage {
                anchors.fill: parent
                clip: true
                url: pick.card.imageUrl || ""
                placeholderSymbol: pick.card.symbol || "fork.knife"
                Accessible.name: pick.card.photoLabel || ""
            }
            StatusPill {
                objectName: "topPickBadge"
                visible: !pick.card.badgeSeal
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                kind: StatusPill.Tint
                systemImage: "star.fill"
                text: pick.card.badgeText || ""
            }
            WaxSeal {
                objectName: "topPickSeal"
                visible: pick.card.badgeSeal === true
                size: 70
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: -12
                anchors.rightMargin: -8
                text: pick.card.badgeText || ""
            }
        }
        Column {
            width: parent.width
            spacing: 4
            Text {
                objectName: "topPickCanteen"
                width: parent.width
                text: pick.card.canteen || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: AppPalette.parchment ? AppFonts.screenTitleParchment : AppFonts.screenTitle
                color: AppPalette.textPrimary
            }
            Item {
                width: parent.width
                // Without a dish there is neither name nor price: no empty line.
                visible: dishName.text !== "" || price.text !== ""
                height: visible ? Math.max(dishName.implicitHeight, price.implicitHeight) : 0
                Text {
                    id: dishName
                    width: parent.width - price.implicitWidth - 8
                    text: pick.card.dish || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: AppFonts.subheadline
                    color: AppPalette.textSecondary
                }
                Text {
                    id: price
                    anchors.right: parent.right
                    text: pick.card.price || ""
                    textFormat: Text.PlainText
                    font.family: AppFonts.body.family
                    font.pixelSize: AppFonts.body.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            StatusPill {
                objectName: "topPickWalk"
                visible: text !== ""
                kind: StatusPill.Neutral
                systemImage: "figure.walk"
                text: pick.card.walk || ""
            }
            StatusPill {
                objectName: "topPickHours"
                visible: text !== ""
                kind: pick.card.hoursKind === "red" ? StatusPill.Red : StatusPill.Green
                systemImage: "clock"
                text: pick.card.hours || ""
            }
        }
        Flow {
            objectName: "topPickVoters"
            width: parent.width
            spacing: 8
            Repeater {
                model: pick.card.voters || []
                Item {
                    required property var modelData
                    objectName: "voter_" + modelData.userId
                    width: 34
                    height: 34
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label
                    FoodAvatar {
                        anchors.fill: parent
                        avatarView: pick.avatarView
                        name: modelData.name
                        photoUrl: modelData.photoUrl
                        size: 34
                        ring: modelData.voted ? AppPalette.success : "transparent"
                    }
                    Rectangle {
                        visible: modelData.voted
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 15
                        height: 15
                        radius: 7.5
                        color: AppPalette.surface
                        AppIcon {
                            anchors.centerIn: parent
                            name: "checkmark.circle.fill"
                            size: 13
                            color: AppPalette.success
                        }
                    }
                }
            }
        }
        GuideMeButton {
            objectName: "topPickGuide"
            label: qsTr("Guide me there")
            action: function () { pick.guide() }
        }
    }
}
