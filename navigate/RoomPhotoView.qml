// SPDX-License-Identifier: MIT
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui
import Quorvane.Navigate

// A room's photo from the room-information service, 170 high and rounded 16, full width, with
// the configured credit line on a dark capsule at the bottom trailing corner; it takes no room
// until a photo is known (a room without one shows nothing). One picture to accessibility,
// named by the service's alternative text, else "Photo of " and the room code.
Item {
    id: photoView

    property var screen: null
    property string code

    readonly property bool hasPhoto: lookup.hasPhoto

    implicitWidth: 390
    implicitHeight: hasPhoto ? 170 : 0
    visible: hasPhoto

    Accessible.role: Accessible.Graphic
    Accessible.name: lookup.alt !== "" ? lookup.alt : "Photo of " + code

    RoomPhotoLookup {
        id: lookup
        screen: photoView.screen
        code: photoView.code
    }

    RemoteImage {
        id: picture
        objectName: "roomPhoto"
        anchors.fill: parent
        url: lookup.url
        placeholderSymbol: "photo"
        Accessible.ignored: true
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: GE.OpacityMask {
            maskSource: Rectangle {
                width: picture.width
                height: picture.height
                radius: 16
            }
        }
    }
    Rectangle {
        objectName: "roomPhotoCredit"
        visible: lookup.credit !== ""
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
