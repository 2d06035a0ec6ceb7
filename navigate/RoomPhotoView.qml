// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The photo of one room `code`: full width, 170 high, corners of 16, with the credit line on a
// dark capsule at the bottom trailing corner; nothing at all (no height) while the room has
// no photo. A new code keeps the old photo until its own answer arrives. One accessible image
// named by the photo's alternative text, else "Photo of " and the code.
Item {
    id: view
    objectName: "roomPhotoView"

    property string code

    readonly property bool hasPhoto: lookup.hasPhoto
    visible: hasPhoto
    implicitWidth: 358
    implicitHeight: hasPhoto ? 170 : 0

    RoomPhotoLookup {
        id: lookup
        code: view.code
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: lookup.alt !== "" ? lookup.alt : qsTr("Photo of ") + view.code

    Item {
        anchors.fill: parent
        clip: true
        Accessible.ignored: true
        RemoteImage {
            anchors.fill: parent
            url: lookup.url
            placeholderSymbol: "photo"
        }
        // The rounded corners: a frame in the background's colour over the picture's corners.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -16
            radius: 32
            color: "transparent"
            border.width: 16
            border.color: AppPalette.surface
        }
    }
    Rectangle {
        objectName: "photoCredit"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: creditText.implicitWidth + 12
        height: creditText.implicitHeight + 6
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.45)
        Accessible.ignored: true
        Text {
            id: creditText
            anchors.centerIn: parent
            text: lookup.credit
            textFormat: Text.PlainText
            font: AppFonts.caption
            color: "white"
        }
    }
}
