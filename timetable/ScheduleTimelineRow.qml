// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One lecture of the selected day: the start and end times in a 50-point column, and a card
// with the title, the course type, the live status (counting down on a rolling number), the
// place and a guide button. A running lecture's card fills from the leading edge with its
// progress. At accessibility text sizes the status stands above the title. The row's values
// come from `ScheduleDayRows` (colours as palette role names); a tap anywhere on the card
// calls `tapped`, the guide button `guide`. Server texts are shown as plain text.
Item {
    id: row

    property string title
    property string typeLabel
    property string startText
    property string endText
    property string startColour: "textPrimary"
    property string titleColour: "textPrimary"
    property string typeColour: "textSecondary"
    property string statusText
    property string statusColour: "textSecondary"
    property string statusSpoken
    property int rollingValue: 0
    property real progress: 0
    property string card: "plain"
    property string hint
    property string spokenLabel
    property string locationText
    property bool canGuide: false
    readonly property bool stacked: SystemPrefs.accessibilityTextSize
    readonly property alias cardItem: cardArea

    signal tapped()
    signal guide()

    function ink(role) {
        return AppPalette.revision >= 0 ? AppPalette.named(role) : "black"
    }

    implicitWidth: 358
    implicitHeight: Math.max(times.implicitHeight + 14, content.implicitHeight + 28)

    Column {
        id: times
        width: 50
        y: 14
        spacing: 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.startText
            textFormat: Text.PlainText
            font.family: AppFonts.subheadline.family
            font.pixelSize: AppFonts.subheadline.pixelSize
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(AppFonts.subheadline.pixelSize * 0.8)
            color: row.ink(row.startColour)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.endText
            textFormat: Text.PlainText
            font.family: AppFonts.footnote.family
            font.pixelSize: AppFonts.footnote.pixelSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(AppFonts.footnote.pixelSize * 0.8)
            color: AppPalette.textTertiary
        }
    }

    Item {
        id: cardArea
        objectName: "lectureCard"
        x: times.width + 12
        width: row.width - x
        height: row.height

        SoftShadow {
            anchors.fill: parent
            radius: 16
            visible: row.card !== "past"
        }
        Rectangle {
            id: fill
            anchors.fill: parent
            radius: 16
            color: row.card === "running" ? AppPalette.accentTint
                 : row.card === "past" ? AppPalette.background : AppPalette.surface
            border.width: 0.5
            border.color: AppPalette.hairline
            clip: true
            Rectangle {
                objectName: "progressFill"
                visible: row.card === "running"
                height: parent.height
                radius: 16
                color: AppPalette.accentTintStrong
                width: parent.width * shownProgress.value
                MotionValue {
                    id: shownProgress
                    target: Math.max(0, Math.min(1, row.progress))
                    curve: AppMotion.counter
                }
            }
        }

        // Under the content, so the guide button keeps its own taps.
        MouseArea {
            objectName: "cardTapArea"
            anchors.fill: parent
            onClicked: row.tapped()
        }

        Column {
            id: content
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Loader {
                width: parent.width
                sourceComponent: row.stacked ? stackedHeading : sideHeading
            }
            Row {
                id: place
                objectName: "placeRow"
                visible: row.locationText !== "" || row.canGuide
                width: parent.width
                spacing: 8
                Row {
                    visible: row.locationText !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    width: Math.min(implicitWidth, place.width - guideButton.width - 16)
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "mappin.and.ellipse"
                        size: 14
                        color: AppPalette.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.locationText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFonts.subheadline
                        color: AppPalette.textSecondary
                    }
                }
                Item {
                    height: 1
                    width: Math.max(8, place.width - guideButton.width - (parent.children[0].visible ? parent.children[0].width : 0) - 16)
                }
                GuideMeButton {
                    id: guideButton
                    objectName: "rowGuideButton"
                    visible: row.canGuide
                    iconOnly: true
                    label: qsTr("Guide me there")
                    action: function() { row.guide() }
                }
            }
        }


        Accessible.role: Accessible.Button
        Accessible.name: row.spokenLabel
        Accessible.description: row.hint
        Accessible.onPressAction: row.tapped()
    }

    Component {
        id: titleBlock
        Column {
            spacing: 3
            Text {
                objectName: "lectureTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: row.ink(row.titleColour)
            }
            Text {
                visible: row.typeLabel !== ""
                width: parent.width
                text: row.typeLabel
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: row.ink(row.typeColour)
            }
        }
    }
    Component {
        id: statusElement
        RollingNumber {
            objectName: "lectureStatus"
            value: row.statusText
            countsDown: true
            font: Qt.font({ family: AppFonts.footnote.family, pixelSize: AppFonts.footnote.pixelSize,
                            weight: Font.DemiBold })
            color: row.ink(row.statusColour)
            Accessible.name: row.statusSpoken
        }
    }
    Component {
        id: sideHeading
        Item {
            implicitHeight: Math.max(sideTitle.implicitHeight, sideStatus.implicitHeight)
            Loader {
                id: sideTitle
                width: parent.width - sideStatus.width - 8
                sourceComponent: titleBlock
            }
            Loader {
                id: sideStatus
                objectName: "statusSlot"
                anchors.right: parent.right
                sourceComponent: statusElement
            }
        }
    }
    Component {
        id: stackedHeading
        Column {
            spacing: 4
            Loader {
                objectName: "statusSlot"
                sourceComponent: statusElement
            }
            Loader {
                width: parent.width
                sourceComponent: titleBlock
            }
        }
    }
}
