// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Hunt

// Pinning the hunted beacon with the camera, over the whole screen: the camera's picture with
// the placed marker, the crosshair at the centre, the top card (close, the beacon, its signal
// and the tracking word, the heat gauge) and the bottom card (the floor notice, two anchor
// chips, the hit badge, the one instruction, the model's note, "I'm at a door" and "Place
// here"). The review and verdict share one sheet; "I'm at a door" opens the door list. Plate,
// door and server texts show as plain text.
Item {
    id: view
    objectName: "beaconPlaceView"

    property BeaconHuntScreen hunt
    readonly property BeaconPlaceScreen place: placeScreen
    signal closed()

    BeaconPlaceScreen {
        id: placeScreen
        hunt: view.hunt
        showing: view.hunt !== null && view.visible
        onCloseRequested: view.closed()
    }

    readonly property color tint: placeScreen.card.tint === "success" ? AppPalette.success
                                  : placeScreen.card.tint === "warning" ? AppPalette.warning : "white"

    // While the review or verdict sheet is up, the picture, its marker and the crosshair rise
    // together so that the aimed point sits in the middle of what the top card and the sheet
    // leave free, as a camera keeps its subject in view; the marker stays on its spot.
    readonly property real aimLift: {
        const top = cards.y + topCard.y + topCard.height
        const free = Math.min(height, reviewSheet.panel.y)
        return Math.min(0, (top + free) / 2 - height / 2)
    }

    Rectangle { anchors.fill: parent; color: "black" }

    Item {
        id: aim
        objectName: "aimLayer"
        width: parent.width
        height: parent.height
        y: view.aimLift

        HuntCameraView {
            id: camera
            objectName: "placeCamera"
            anchors.fill: parent
            screen: placeScreen
            markerColor: AppPalette.success
        }

        // The crosshair: a ring, four ticks and a dot in one colour, over a soft dark copy.
        Item {
            objectName: "crosshair"
            anchors.centerIn: parent
            width: 80
            height: 80
            Accessible.ignored: true
            Repeater {
                model: [{ shadow: true }, { shadow: false }]
                Item {
                    required property var modelData
                    readonly property bool shadow: modelData.shadow
                    readonly property color ink: shadow ? "black" : view.tint
                    readonly property real grow: shadow ? 2 : 0
                    anchors.fill: parent
                    opacity: shadow ? 0.5 : 1
                    Rectangle {
                        anchors.centerIn: parent
                        width: 44 + parent.grow
                        height: width
                        radius: width / 2
                        color: "transparent"
                        border.width: 2 + parent.grow
                        border.color: parent.ink
                    }
                    Repeater {
                        model: [[0, -30], [0, 30], [-30, 0], [30, 0]]
                        Rectangle {
                            required property var modelData
                            readonly property bool upright: modelData[0] === 0
                            width: (upright ? 2 : 16) + parent.grow
                            height: (upright ? 16 : 2) + parent.grow
                            x: parent.width / 2 + modelData[0] - width / 2
                            y: parent.height / 2 + modelData[1] - height / 2
                            color: parent.ink
                        }
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 4 + parent.grow
                        height: width
                        radius: width / 2
                        color: parent.ink
                    }
                }
            }
        }
    }

    Item {
        id: cards
        x: 16
        y: 8
        width: parent.width - 32
        height: parent.height - 16

        Rectangle {
            id: topCard
            objectName: "placeTopCard"
            width: parent.width
            height: topRow.height + 20
            radius: 16
            color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.95)
            Row {
                id: topRow
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 10
                Rectangle {
                    objectName: "closeCamera"
                    width: 40
                    height: 40
                    radius: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppPalette.surface
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Close camera")
                    AppIcon { anchors.centerIn: parent; name: "xmark"; size: 16; font.weight: Font.Bold; color: AppPalette.textPrimary }
                    TapHandler { onTapped: placeScreen.closeCamera() }
                }
                Column {
                    width: parent.width - 40 - 70 - 2 * parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "placeTitle"
                        width: parent.width
                        elide: Text.ElideRight
                        text: placeScreen.top.title || ""
                        textFormat: Text.PlainText
                        font.family: AppFonts.subheadline.family
                        font.pixelSize: AppFonts.subheadline.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    Text {
                        objectName: "placeSignal"
                        width: parent.width
                        elide: Text.ElideRight
                        text: (placeScreen.top.signalText || "") + "  ·  " + (placeScreen.top.trackingText || "")
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
                HeatGauge {
                    objectName: "placeGauge"
                    width: 70
                    anchors.verticalCenter: parent.verticalCenter
                    heat: placeScreen.top.heat || 0
                    lost: placeScreen.top.lost !== false
                    value: placeScreen.top.lost !== false ? qsTr("lost") : qsTr("%1 percent").arg(Math.round((placeScreen.top.heat || 0) * 100))
                }
            }
        }

        Rectangle {
            id: bottomCard
            objectName: "placeBottomCard"
            width: parent.width
            anchors.bottom: parent.bottom
            height: bottom.height + 28
            radius: 20
            color: Qt.rgba(AppPalette.surface.r, AppPalette.surface.g, AppPalette.surface.b, 0.96)
            Column {
                id: bottom
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                Text {
                    objectName: "floorNotice"
                    visible: placeScreen.card.floorNotice === true
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("Your floor isn't known yet. Go back, wait for the indoor position, then try again.")
                    font: AppFonts.subheadline
                    color: AppPalette.danger
                }
                Item {
                    width: parent.width
                    height: chips.height
                Row {
                    id: chips
                    width: parent.width - (hitBadge.visible ? hitBadge.implicitWidth + 8 : 0)
                    spacing: 8
                    Repeater {
                        model: placeScreen.card.chips || []
                        Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "anchorChip_" + index
                            readonly property bool filled: modelData.filled
                            width: Math.min(chipRow.implicitWidth + 16, (chips.width - 48) / 2)
                            height: chipRow.implicitHeight + 8
                            radius: height / 2
                            color: filled ? AppPalette.successTint : AppPalette.surfaceSunken
                            clip: true
                            Row {
                                id: chipRow
                                x: 8
                                y: 4
                                spacing: 4
                                AppIcon {
                                    name: parent.parent.filled ? "checkmark.circle.fill" : "circle.dashed"
                                    size: 13
                                    color: parent.parent.filled ? AppPalette.success : AppPalette.textSecondary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    objectName: "chipLabel"
                                    text: parent.parent.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: AppFonts.footnote.family
                                    font.pixelSize: AppFonts.footnote.pixelSize
                                    font.weight: Font.DemiBold
                                    color: parent.parent.filled ? AppPalette.success : AppPalette.textSecondary
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "extraAnchors"
                        visible: text !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: placeScreen.card.extraAnchors || ""
                        font.family: AppFonts.footnote.family
                        font.pixelSize: AppFonts.footnote.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.success
                    }
                }
                Text {
                    id: hitBadge
                    objectName: "hitBadge"
                    visible: text !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: placeScreen.card.badge || ""
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    color: AppPalette.textSecondary
                }
                }
                Text {
                    objectName: "instruction"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: placeScreen.card.instruction || ""
                    textFormat: Text.PlainText
                    font.family: AppFonts.subheadline.family
                    font.pixelSize: AppFonts.subheadline.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                }
                Text {
                    objectName: "placeNote"
                    visible: text !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: placeScreen.card.note || ""
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.warning
                }
                Row {
                    width: parent.width
                    spacing: 10
                    SecondaryButton {
                        id: doorButton
                        objectName: "atDoorButton"
                        text: qsTr("I'm at a door")
                        contentItem: Row {
                            spacing: 6
                            AppIcon { name: "door.left.hand.open"; size: 16; color: doorButton.foreground; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: doorButton.text; font: doorButton.font; color: doorButton.foreground; anchors.verticalCenter: parent.verticalCenter }
                        }
                        onClicked: placeScreen.showDoors = true
                    }
                    PrimaryButton {
                        id: placeButton
                        objectName: "placeHereButton"
                        width: parent.width - doorButton.width - parent.spacing
                        text: qsTr("Place here")
                        enabled: placeScreen.card.canPlace === true
                        contentItem: Item {
                            implicitWidth: placeLabel.implicitWidth
                            implicitHeight: placeLabel.implicitHeight
                            Row {
                                id: placeLabel
                                anchors.centerIn: parent
                                spacing: 6
                                AppIcon { name: "scope"; size: 16; color: placeButton.foreground; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: placeButton.text; font: placeButton.font; color: placeButton.foreground; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                        onClicked: placeScreen.placeHere()
                    }
                }
            }
        }
    }

    // The review of the proposed placement, then the verdict on it.
    PresentedSheet {
        id: reviewSheet
        objectName: "reviewSheet"
        anchors.fill: parent
        open: placeScreen.sheetOpen
        detents: [Math.min(1, Math.max(0.5, (sheetBody.implicitHeight + 40) / Math.max(1, height - topInset)))]
        cornerRadius: 20
        interactiveDismissal: !placeScreen.sending
        onDismissRequested: placeScreen.dismissSheet()
        Column {
            id: sheetBody
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14
            readonly property bool verdict: placeScreen.verdict.title !== undefined

            // The review.
            ScreenTitle {
                objectName: "reviewTitle"
                visible: !sheetBody.verdict
                width: parent.width
                text: placeScreen.review.title || ""
                textFormat: Text.PlainText
            }
            Column {
                visible: !sheetBody.verdict
                width: parent.width
                spacing: 6
                Repeater {
                    model: placeScreen.review.rows || []
                    Item {
                        required property var modelData
                        required property int index
                        objectName: "reviewRow_" + index
                        width: parent.width
                        height: Math.max(rowLabel.implicitHeight, rowValue.implicitHeight)
                        Text {
                            id: rowLabel
                            text: parent.modelData.label
                            font: AppFonts.subheadline
                            color: AppPalette.textSecondary
                        }
                        Text {
                            id: rowValue
                            objectName: "reviewValue"
                            anchors.right: parent.right
                            text: parent.modelData.value
                            textFormat: Text.PlainText
                            font.family: AppFonts.subheadline.family
                            font.pixelSize: AppFonts.subheadline.pixelSize
                            color: AppPalette.textPrimary
                        }
                    }
                }
            }
            Row {
                visible: !sheetBody.verdict
                width: parent.width
                spacing: 10
                SecondaryButton {
                    id: retake
                    objectName: "retakeButton"
                    text: qsTr("Retake")
                    enabled: !placeScreen.sending
                    onClicked: placeScreen.retake()
                }
                PrimaryButton {
                    id: submit
                    objectName: "submitButton"
                    width: parent.width - retake.width - parent.spacing
                    text: placeScreen.sending ? qsTr("Sending…") : qsTr("Submit")
                    enabled: !placeScreen.sending
                    contentItem: Item {
                        implicitWidth: submitLabel.implicitWidth
                        implicitHeight: submitLabel.implicitHeight
                        Row {
                            id: submitLabel
                            anchors.centerIn: parent
                            spacing: 6
                            BusyIndicator {
                                objectName: "sendingSpinner"
                                visible: placeScreen.sending
                                running: visible
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                                palette.dark: AppPalette.onAccent
                            }
                            Text {
                                text: submit.text
                                font: submit.font
                                color: placeScreen.sending ? AppPalette.onAccent : submit.foreground
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    // A disabled button looks muted; while sending it keeps the accent.
                    background: Rectangle {
                        radius: AppPalette.parchment ? 8 : height / 2
                        color: placeScreen.sending || submit.enabled ? AppPalette.accent : AppPalette.surfaceMuted
                    }
                    onClicked: placeScreen.submit()
                }
            }

            // The verdict.
            Row {
                visible: sheetBody.verdict
                spacing: 8
                readonly property color ink: placeScreen.verdict.valid === true ? AppPalette.success : AppPalette.warning
                AppIcon {
                    name: placeScreen.verdict.symbol || ""
                    size: 22
                    color: parent.ink
                    anchors.verticalCenter: parent.verticalCenter
                }
                ScreenTitle {
                    objectName: "verdictTitle"
                    text: placeScreen.verdict.title || ""
                    color: parent.ink
                    wrapMode: Text.NoWrap
                }
            }
            Text {
                objectName: "verdictMessage"
                visible: sheetBody.verdict
                width: parent.width
                wrapMode: Text.Wrap
                text: placeScreen.verdict.message || ""
                textFormat: Text.PlainText
                font: AppFonts.subheadline
                color: AppPalette.textPrimary
            }
            Repeater {
                model: sheetBody.verdict ? placeScreen.verdict.awards : []
                Row {
                    required property string modelData
                    spacing: 6
                    AppIcon { name: "star.fill"; size: 15; color: AppPalette.accentStrong; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "awardLine"
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font.family: AppFonts.subheadline.family
                        font.pixelSize: AppFonts.subheadline.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.accentStrong
                    }
                }
            }
            Row {
                visible: sheetBody.verdict
                width: parent.width
                spacing: 10
                SecondaryButton {
                    id: tryAgain
                    objectName: "tryAgainButton"
                    visible: placeScreen.verdict.valid === false
                    text: qsTr("Try again")
                    onClicked: placeScreen.tryAgain()
                }
                PrimaryButton {
                    objectName: "doneButton"
                    width: parent.width - (tryAgain.visible ? tryAgain.width + parent.spacing : 0)
                    text: qsTr("Done")
                    onClicked: placeScreen.done()
                }
            }
        }
    }

    // The doors near the user, to anchor at the one they stand at: at half height first, the
    // camera still in view above, pulled up for the whole list.
    PresentedSheet {
        id: doorsSheet
        objectName: "doorsSheet"
        anchors.fill: parent
        open: placeScreen.showDoors
        detents: [0.5, 1.0]
        openingDetent: 0
        cornerRadius: 20
        onDismissRequested: placeScreen.showDoors = false
        Loader {
            anchors.fill: parent
            active: placeScreen.showDoors
            sourceComponent: BeaconKnownPointSheet {
                model: placeScreen.makeDoorSheet(this)
                onDone: placeScreen.showDoors = false
            }
        }
    }
}
