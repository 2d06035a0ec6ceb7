// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One person's avatar on the lunch result: `avatarView` when the program gives one (it gets
// `name`, `photoUrl`, `size`, `animated` and `ring` where it has them), else the kit's initials
// circle, with a ring of `ring` drawn around it when not transparent.
Item {
    id: face
    property Component avatarView: null
    property string name
    property string photoUrl
    property real size: 28
    property color ring: "transparent"

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Component {
        id: initials
        InitialsAvatar {}
    }
    Loader {
        anchors.fill: parent
        sourceComponent: face.avatarView !== null ? face.avatarView : initials
        onLoaded: {
            const values = { name: face.name, photoUrl: face.photoUrl, size: face.size, animated: false };
            for (const key in values)
                if (item[key] !== undefined)
                    item[key] = values[key];
            item.Accessible.ignored = true;
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: face.size + 4
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: face.ring
        visible: face.ring.a > 0
    }
}
