// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The instruction card at the top during guidance: the manoeuvre's symbol, how far it is, what
// to do, the floor the user is on, and the manoeuvre after it. Drawn only while the guidance
// has an instruction (`guidance.bannerShown`); otherwise it takes no space. A screen reader
// reads it as one element named by the spoken sentence; the name changes with every update,
// which the accessibility layer reports as a name change.
Item {
    id: banner
    objectName: "guideBanner"

    required property NavGuidancePresenter guidance

    visible: guidance.bannerShown
    implicitHeight: visible ? card.height : 0
    height: implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: guidance.spokenSentence
    Accessible.description: qsTr("The next step of your route")

    SoftShadow {
        anchors.fill: card
        radius: 16
        blur: 5
        offsetY: 2
        shadowOpacity: 0.14
    }
    Rectangle {
        id: card
        width: parent.width
        height: column.implicitHeight + 28
        radius: 16
        color: AppPalette.accent

        Column {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Item {
                id: mainRow
                width: parent.width
                height: Math.max(52, texts.implicitHeight)

                Rectangle {
                    id: tile
                    anchors.verticalCenter: parent.verticalCenter
                    width: 52
                    height: 52
                    radius: 14
                    color: Qt.rgba(AppPalette.onAccent.r, AppPalette.onAccent.g, AppPalette.onAccent.b, 0.16)
                    AppIcon {
                        objectName: "bannerSymbol"
                        anchors.centerIn: parent
                        name: banner.guidance.bannerSymbol
                        size: 26
                        color: AppPalette.onAccent
                    }
                }
                Column {
                    id: texts
                    // Headline beside a distance, else the larger title size.
                    readonly property real basePixelSize: banner.guidance.distanceLine !== "" ? 17 : 20
                    anchors.left: tile.right
                    anchors.leftMargin: 14
                    anchors.right: chip.visible ? chip.left : parent.right
                    anchors.rightMargin: chip.visible ? 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "bannerDistance"
                        visible: banner.guidance.distanceLine !== ""
                        text: banner.guidance.distanceLine
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: 26
                        font.weight: Font.Bold
                        color: AppPalette.onAccent
                    }
                    // A long instruction shrinks (to 0.9, then 0.8 of its size) before it is
                    // cut after two lines; the probes measure it unshrunk and at 0.9.
                    Text {
                        id: probe
                        visible: false
                        width: parent.width
                        text: banner.guidance.instruction
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: texts.basePixelSize
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        id: probeSmaller
                        visible: false
                        width: parent.width
                        text: banner.guidance.instruction
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: texts.basePixelSize * 0.9
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "bannerText"
                        width: parent.width
                        text: banner.guidance.instruction
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: texts.basePixelSize * (probe.lineCount <= 2 ? 1 : probeSmaller.lineCount <= 2 ? 0.9 : 0.8)
                        font.weight: Font.DemiBold
                        color: AppPalette.onAccent
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    id: chip
                    objectName: "floorChip"
                    visible: banner.guidance.floorChip !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 20
                    height: chipText.implicitHeight + 12
                    radius: height / 2
                    color: Qt.rgba(AppPalette.onAccent.r, AppPalette.onAccent.g, AppPalette.onAccent.b, 0.18)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: banner.guidance.floorChip
                        textFormat: Text.PlainText
                        font.family: AppFonts.textFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: AppPalette.onAccent
                    }
                }
            }

            Row {
                objectName: "thenRow"
                visible: banner.guidance.thenText !== ""
                width: parent.width
                spacing: 6
                opacity: 0.85
                Text {
                    id: thenLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Then")
                    textFormat: Text.PlainText
                    font.family: AppFonts.textFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: AppPalette.onAccent
                }
                AppIcon {
                    id: thenIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: banner.guidance.thenSymbol
                    size: 12
                    color: AppPalette.onAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - thenLabel.width - thenIcon.width - 12
                    text: banner.guidance.thenText
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.onAccent
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
