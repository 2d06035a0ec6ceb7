// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// The full-screen scanner: black, then by the camera access status "Asking for camera access…",
// the camera picture with the viewfinder square, or the "Camera access is off" message with
// "Open Settings"; over every status the close button and the hint. `scanner` (the screen's
// `QrScanController`) reads the frames and reports codes; `closed` asks the presenter to close.
Rectangle {
    id: scan
    objectName: "qrScanSheet"

    property QtObject scanner: null
    signal closed()

    color: "black"
    readonly property string status: scanner ? scanner.status : ""

    // Touches never reach the page below.
    MouseArea { anchors.fill: parent }

    Text {
        objectName: "scanAsking"
        visible: scan.status === "notDetermined"
        anchors.centerIn: parent
        text: qsTr("Asking for camera access\u2026")
        textFormat: Text.PlainText
        font: AppFonts.subheadline
        color: "white"
    }

    Item {
        objectName: "scanCamera"
        visible: scan.status === "authorized"
        anchors.fill: parent
        CameraPreviewItem {
            objectName: "cameraPreview"
            anchors.fill: parent
            frames: scan.scanner && scan.scanner.hasCamera ? scan.scanner.frames : null
        }
        Rectangle {
            objectName: "viewfinder"
            anchors.centerIn: parent
            width: 240
            height: 240
            radius: 16
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, 0.9)
        }
    }

    Column {
        objectName: "scanDenied"
        visible: scan.status !== "" && scan.status !== "notDetermined" && scan.status !== "authorized"
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "camera.fill"
            size: 40
            color: "white"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Camera access is off. Allow it in Settings to scan friends' QR codes.")
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: "white"
        }
        SecondaryButton {
            objectName: "openSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Open Settings")
            onClicked: scan.scanner.openSettings()
        }
    }

    // The close button and the hint stand over every status.
    Rectangle {
        objectName: "scanClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        width: 44
        height: 44
        radius: 22
        color: Qt.rgba(1, 1, 1, 0.2)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Close")
        AppIcon {
            anchors.centerIn: parent
            name: "xmark"
            size: 17
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: scan.closed()
        }
    }
    Text {
        objectName: "scanHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 + 40
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Point at a Quorvane friend code")
        textFormat: Text.PlainText
        font.family: AppFonts.subheadline.family
        font.pixelSize: AppFonts.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: "white"
    }
}
