// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The target card of the beacon being hunted, from the screen's `target` values: "Hunting …"
// with the reward line and a close button, the heat bar, the readout with its trend pill, the
// advice, the peak and sightings, and the found-it buttons (the camera's only where the device
// can place with it). Emits `place`, `manual` and `close`.
CardSurface {
    id: card

    property var target: ({})
    signal place()
    signal manual()
    signal close()

    Column {
        width: card.width - 2 * card.padding
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(titles.implicitHeight, closeButton.implicitHeight)
            Column {
                id: titles
                width: parent.width - closeButton.width - 8
                spacing: 2
                Text {
                    objectName: "huntingTitle"
                    width: parent.width
                    text: card.target.title || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppFonts.buttonLabel.family
                    font.pixelSize: AppFonts.body.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                    Accessible.role: Accessible.Heading
                }
                Text {
                    objectName: "rewardLine"
                    width: parent.width
                    text: card.target.reward || ""
                    wrapMode: Text.Wrap
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
            AppIcon {
                id: closeButton
                objectName: "closeTarget"
                anchors.right: parent.right
                name: "xmark.circle.fill"
                size: 22
                color: AppPalette.textTertiary
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Stop hunting this beacon")
                TapHandler { onTapped: card.close() }
            }
        }

        HeatGauge {
            objectName: "heatGauge"
            width: parent.width
            heat: card.target.heat || 0
            lost: card.target.lost !== false
            value: card.target.gaugeValue || ""
        }

        Item {
            width: parent.width
            height: Math.max(readout.implicitHeight, trendPill.implicitHeight)
            Row {
                id: readout
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "readout"
                    readonly property bool listening: (card.target.readout || "") === ""
                    text: listening ? card.target.listening || "" : card.target.readout
                    font.family: AppFonts.textFamily
                    font.pixelSize: listening ? AppFonts.subheadline.pixelSize : 34
                    font.weight: listening ? Font.DemiBold : Font.Bold
                    color: listening ? AppPalette.textSecondary : AppPalette.textPrimary
                }
                Text {
                    visible: (card.target.readout || "") !== ""
                    anchors.baseline: parent.children[0].baseline
                    text: qsTr("dBm")
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
            StatusPill {
                id: trendPill
                objectName: "trendPill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.target.trendText || ""
                kind: card.target.trendKind || 0
                systemImage: card.target.trendSymbol || ""
            }
        }

        Row {
            width: parent.width
            spacing: 10
            AppIcon {
                width: 28
                horizontalAlignment: Text.AlignHCenter
                name: card.target.adviceSymbol || ""
                size: 20
                color: AppPalette[card.target.adviceTint || "accent"]
            }
            Text {
                objectName: "adviceText"
                width: parent.width - 38
                text: card.target.adviceText || ""
                wrapMode: Text.Wrap
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
        }

        Row {
            spacing: 12
            visible: (card.target.peakText || "") !== "" || (card.target.sightingsText || "") !== ""
            Row {
                spacing: 4
                visible: (card.target.peakText || "") !== ""
                AppIcon { name: "arrow.up.to.line"; size: 13; color: AppPalette.textSecondary }
                Text { objectName: "peakText"; text: card.target.peakText || ""; font: AppFonts.footnote; color: AppPalette.textSecondary }
            }
            Row {
                spacing: 4
                visible: (card.target.sightingsText || "") !== ""
                AppIcon { name: "eye"; size: 13; color: AppPalette.textSecondary }
                Text { objectName: "sightingsText"; text: card.target.sightingsText || ""; font: AppFonts.footnote; color: AppPalette.textSecondary }
            }
        }

        PrimaryButton {
            objectName: "placeButton"
            fullWidth: true
            width: parent.width
            text: card.target.cameraAvailable ? qsTr("Found it — place with camera") : qsTr("Found it — place on the map")
            onClicked: card.target.cameraAvailable ? card.place() : card.manual()
        }
        Text {
            objectName: "manualLink"
            visible: card.target.cameraAvailable === true
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No camera? Place it on the map")
            font: AppFonts.footnote
            color: AppPalette.accentDeep
            TapHandler { onTapped: card.manual() }
        }
    }
}
