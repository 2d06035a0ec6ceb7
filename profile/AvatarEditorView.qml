// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The avatar editor until it exists: the user's initials as friends will see them on the map,
// and a note that drawing and photos come later. It makes no avatar record, so saving it stores
// only what the server already has.
Item {
    id: editor
    objectName: "avatarEditor"

    // The name whose initials show; empty after a portal sign-in.
    property string name

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 12

        InitialsAvatar {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 96
            name: editor.name
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Drawing an avatar or choosing a photo comes later; until then friends see your initials.")
            color: AppPalette.textSecondary
            font: AppFonts.footnote
        }
    }
}
