// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Another canteen the group might go to: an 84-point photo, the canteen, the dish, the price,
// the walking minutes and an icon-only "Guide me there". `card` is one of
// `FoodResultScreen.view.runnerUps`; `guide` runs the tap.
CardSurface {
    id: runner
    property var card: ({})
    signal guide()

    Item {
        width: parent.width
        implicitHeight: Math.max(84, column.implicitHeight)
        RemoteImage {
            id: photo
            width: 84
            height: 84
            clip: true
            url: runner.card.imageUrl || ""
            placeholderSymbol: runner.card.symbol || "fork.knife"
            Accessible.name: runner.card.photoLabel || ""
        }
        Column {
            id: column
            x: photo.width + 12
            width: parent.width - x
            spacing: 4
            Text {
                width: parent.width
                text: runner.card.canteen || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Text {
                width: parent.width
                text: runner.card.dish || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Item {
                width: parent.width
                height: Math.max(facts.implicitHeight, guideButton.implicitHeight)
                Row {
                    id: facts
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        text: runner.card.price || ""
                        textFormat: Text.PlainText
                        font.family: AppFonts.footnote.family
                        font.pixelSize: AppFonts.footnote.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    Text {
                        objectName: "runnerUpMinutes"
                        visible: text !== ""
                        text: runner.card.minutes || ""
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
                GuideMeButton {
                    id: guideButton
                    objectName: "runnerUpGuide"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconOnly: true
                    label: qsTr("Guide me there")
                    action: function () { runner.guide() }
                }
            }
        }
    }
}
