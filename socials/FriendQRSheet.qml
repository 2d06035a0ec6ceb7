// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// The sheet with the user's own invite as a QR code (the navigate tab's invite sheet): "Add me",
// the code on white, "@username", where friends scan it, and "Share link instead"; a loading
// placeholder until the presenter has the link.
Column {
    id: qrSheet
    objectName: "friendQRSheet"

    property string inviteURL
    property string username
    // The height the sheet shows this content in (0: as tall as the content needs). The code
    // shrinks, down to a size a phone still scans, so that "Share link instead" stays on the
    // half-height sheet.
    property real fitHeight: 0
    // Everything but the code, with the spacing between what shows.
    readonly property real heightBesideCode: {
        let total = topPadding + bottomPadding;
        let shown = 0;
        for (let i = 0; i < children.length; ++i) {
            const child = children[i];
            if (!child.visible)
                continue;
            ++shown;
            if (child !== qrCard)
                total += child.height;
        }
        return total + spacing * Math.max(0, shown - 1);
    }

    spacing: 18
    topPadding: 24
    bottomPadding: 24

    // The tab's share services only: a whole socials screen here would load the tab's data and
    // open a group picked in the search in this hidden sheet instead of on the tab.
    InviteLinkShare {
        id: share
        objectName: "inviteLinkShare"
    }

    ScreenTitle {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Add me")
    }
    Rectangle {
        id: qrCard
        objectName: "qrCard"
        visible: qrSheet.inviteURL !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(260, qrSheet.width - 32,
                        qrSheet.fitHeight > 0 ? Math.max(140, qrSheet.fitHeight - qrSheet.heightBesideCode) : 260)
        height: width
        radius: 16
        color: "white"
        FriendQRCodeView {
            anchors.fill: parent
            anchors.margins: 18
            content: qrSheet.inviteURL
        }
    }
    Text {
        // No bare "@" while the user's own record has not loaded.
        visible: qrSheet.inviteURL !== "" && qrSheet.username !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        text: "@" + qrSheet.username
        textFormat: Text.PlainText
        font.family: AppFonts.body.family
        font.pixelSize: AppFonts.body.pixelSize
        font.weight: Font.DemiBold
        color: AppPalette.textPrimary
    }
    Text {
        visible: qrSheet.inviteURL !== ""
        width: qrSheet.width - 32
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Friends scan this in Quorvane \u2192 Socials \u2192 group \u2192 Scan.")
        textFormat: Text.PlainText
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
    SymbolSecondaryButton {
        objectName: "shareLinkInstead"
        visible: qrSheet.inviteURL !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Share link instead")
        symbol: "square.and.arrow.up"
        onClicked: share.shareLink(qrSheet.inviteURL)
    }
    LoadingPlaceholder {
        objectName: "inviteLoading"
        visible: qrSheet.inviteURL === ""
        width: qrSheet.width - 32
        anchors.horizontalCenter: parent.horizontalCenter
        count: 1
        imageHeight: 0
    }
    LinkShareSheet {
        sheet: share.shareSheet
        active: qrSheet.visible
    }
}
