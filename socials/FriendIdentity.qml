// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The compact row that identifies a user: the avatar, the shown name and under it "@username",
// with the live dot and the place while the caller says the user's position is live. It does
// no work of its own: the caller hands in the texts (`name`, `handle`, `place`, `live`) and the
// avatar's data. `avatarView` draws the avatar (the kit's initials circle when none is given);
// it receives `avatar`, `photoUrl`, `name` and `size` where it has them.
Row {
    id: row

    property string name
    property string handle
    property bool live: false
    property string place
    property var avatar: null
    property var photoUrl: null
    property real size: 36
    property Component avatarView: null

    spacing: 12

    Loader {
        id: avatarLoader
        anchors.verticalCenter: parent.verticalCenter
        width: row.size
        height: row.size
        sourceComponent: row.avatarView ? row.avatarView : initials
        onLoaded: row._fill(item)
    }
    Component {
        id: initials
        InitialsAvatar {}
    }
    onNameChanged: _fill(avatarLoader.item)
    onAvatarChanged: _fill(avatarLoader.item)
    onPhotoUrlChanged: _fill(avatarLoader.item)

    function _fill(item) {
        if (!item)
            return;
        if (item.hasOwnProperty("avatar"))
            item.avatar = row.avatar;
        if (item.hasOwnProperty("photoUrl"))
            item.photoUrl = row.photoUrl ? row.photoUrl : "";
        if (item.hasOwnProperty("name"))
            item.name = row.name;
        if (item.hasOwnProperty("size"))
            item.size = row.size;
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        width: row.width > 0 ? Math.max(0, row.width - row.size - row.spacing) : implicitWidth

        Text {
            objectName: "identityName"
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppFonts.subheadline.family
            font.pixelSize: AppFonts.subheadline.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
        }
        Row {
            spacing: 6
            width: parent.width
            LiveDot {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.live
                size: 8
            }
            Text {
                objectName: "identityLine"
                width: parent.width - (row.live ? 14 : 0)
                text: row.live ? row.handle + " \u00B7 " + row.place : row.handle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
    }
}
