// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui
import Quorvane.Hunt

// Placing a found beacon on the map: the hint text, the map (a tap sets the single pin; the
// user's dot follows the position), the height above the floor (0–6 m by 0.5), the verdict
// with its awards, and Submit (a spinner while sending; "Done" after a valid answer closes).
// "Close" leaves at any time; an answer that comes later is not shown.
Item {
    id: sheet
    objectName: "beaconManualPlaceView"

    property BeaconManualPlaceModel model
    property BeaconHuntScreen hunt
    signal closed()

    // The map looks at the model's camera: 120 m of ground fill its height.
    readonly property real metresHigh: 120

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.closed() }
    }

    Rectangle { anchors.fill: parent; color: AppPalette.background }

    Column {
        id: column
        x: 16
        y: 8
        width: parent.width - 32
        height: parent.height - 24
        spacing: 12

        Item {
            width: parent.width
            height: 36
            Text {
                anchors.centerIn: parent
                width: parent.width - 120
                horizontalAlignment: Text.AlignHCenter
                text: sheet.model ? sheet.model.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppFonts.buttonLabel.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
                Accessible.role: Accessible.Heading
            }
            Text {
                objectName: "manualClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Close")
                font: AppFonts.body
                color: AppPalette.accent
                Accessible.role: Accessible.Button
                TapHandler { onTapped: sheet.closed() }
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Tap the map where the beacon is. Zoom in all the way; this is less exact than the camera, so it counts once someone confirms it.")
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        Rectangle {
            id: map
            objectName: "manualMap"
            width: parent.width
            height: Math.max(160, column.height - y - below.height - column.spacing)
            radius: 16
            color: AppPalette.surfaceSunken
            clip: true
            readonly property real pointsPerMetre: height / sheet.metresHigh
            // The app's map where the scene graph draws geometry; the plain ground below stands
            // in where it does not (the software renderer).
            readonly property bool drawsMap: GraphicsInfo.api !== GraphicsInfo.Software
                                             && GraphicsInfo.api !== GraphicsInfo.Unknown
            // Rounded like its frame (a clip is square): the map draws into a masked layer.
            Loader {
                id: mapLoader
                anchors.fill: parent
                active: map.drawsMap
                layer.enabled: active
                layer.effect: GE.OpacityMask {
                    maskSource: Rectangle { width: mapLoader.width; height: mapLoader.height; radius: map.radius }
                }
                sourceComponent: HuntMapView {
                    objectName: "manualMapView"
                    placement: sheet.model
                    palette: AppPalette
                    tileBaseURL: sheet.hunt ? sheet.hunt.tileBaseURL : ""
                }
            }
            TapHandler {
                enabled: !map.drawsMap
                onTapped: (point) => sheet.model.tapAt((point.position.x - map.width / 2) / map.pointsPerMetre,
                                                       (map.height / 2 - point.position.y) / map.pointsPerMetre)
            }
            Rectangle {
                objectName: "manualYou"
                visible: !map.drawsMap && (sheet.model ? sheet.model.hasYou : false)
                x: map.width / 2 + (sheet.model ? sheet.model.youEastM : 0) * map.pointsPerMetre - 9.5
                y: map.height / 2 - (sheet.model ? sheet.model.youNorthM : 0) * map.pointsPerMetre - 9.5
                width: 19; height: 19; radius: 9.5
                color: AppPalette.accent
                border.color: "white"
                border.width: 2.5
            }
            Column {
                objectName: "manualPin"
                visible: !map.drawsMap && (sheet.model ? sheet.model.hasPin : false)
                x: map.width / 2 + (sheet.model ? sheet.model.pinEastM : 0) * map.pointsPerMetre - width / 2
                y: map.height / 2 - (sheet.model ? sheet.model.pinNorthM : 0) * map.pointsPerMetre - pinHead.height
                AppIcon { id: pinHead; name: "sensor.tag.radiowaves.forward"; size: 24; color: AppPalette.success; anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    text: sheet.model ? sheet.model.key : ""
                    textFormat: Text.PlainText
                    font: AppFonts.caption
                    color: AppPalette.textPrimary
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }
        Column {
            id: below
            width: parent.width
            spacing: 12
            Item {
                width: parent.width
                height: 36
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Height above floor")
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text {
                        objectName: "heightText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.model ? sheet.model.heightText : ""
                        font: AppFonts.subheadline
                        color: AppPalette.textPrimary
                    }
                    RoundIconButton {
                        objectName: "heightDown"
                        systemImage: "minus"; size: 36
                        enabled: sheet.model ? sheet.model.canLower : false
                        onClicked: sheet.model.lower()
                    }
                    RoundIconButton {
                        objectName: "heightUp"
                        systemImage: "plus"; size: 36
                        enabled: sheet.model ? sheet.model.canRaise : false
                        onClicked: sheet.model.raise()
                    }
                }
            }
            Text {
                objectName: "manualMessage"
                visible: sheet.model ? sheet.model.hasResult : false
                width: parent.width
                wrapMode: Text.Wrap
                text: sheet.model ? sheet.model.message : ""
                textFormat: Text.PlainText
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: sheet.model && sheet.model.valid ? AppPalette.success : AppPalette.amber
            }
            Repeater {
                model: sheet.model ? sheet.model.awardLines : []
                Text {
                    required property string modelData
                    text: modelData
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.accentDeep
                }
            }
            PrimaryButton {
                id: submit
                objectName: "manualSubmit"
                fullWidth: true
                width: parent.width
                text: sheet.model ? sheet.model.buttonText : ""
                enabled: sheet.model ? sheet.model.canSubmit || sheet.model.valid : false
                onClicked: sheet.model.submit()
                // While the answer is awaited, a spinner just before the label.
                BusyIndicator {
                    objectName: "manualSending"
                    running: sheet.model ? sheet.model.sending : false
                    visible: running
                    // The style's padding would leave a 6-point spinner in an 18-point box.
                    padding: 0
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    x: submit.contentItem.x + (submit.contentItem.width - submit.contentItem.contentWidth) / 2 - width - 6
                    palette.dark: submit.foreground
                }
            }
        }
    }
}
