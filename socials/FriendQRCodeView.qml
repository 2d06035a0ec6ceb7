// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// Any text as a QR code, square, as large as fits, its modules sharp; the "qrcode" symbol in
// the tertiary colour when the text cannot be made into a code.
Item {
    id: view
    property string content

    implicitWidth: 220
    implicitHeight: width
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Your friend QR code")

    QrCodeItem {
        id: code
        objectName: "qrCode"
        anchors.fill: parent
        text: view.content
    }
    AppIcon {
        objectName: "qrFallback"
        anchors.centerIn: parent
        visible: !code.valid
        name: "qrcode"
        size: Math.min(view.width, view.height)
        color: AppPalette.textTertiary
    }
}
