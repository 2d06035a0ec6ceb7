// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// A user's avatar: the photo, the drawn figure or the initial in a circle of `size`, an
// optional ring, and while `animated` the pose badge and a slow bob of the figure. The
// drawing is AvatarItem's; this view sizes it, feeds it the theme and runs the bob.
Item {
    id: view

    // The avatar record as JSON (record or wire key names), or null.
    property var avatar: null
    property string photoUrl
    property string name
    property real size: 40
    property bool animated: false
    property string pose: "idle"
    // Transparent draws no ring (the circle is still cut).
    property color ring: "transparent"
    // For tests and for callers that hand in a store of their own; else the engine's.
    property alias photoStore: item.photoStore
    readonly property alias showsPhoto: item.showsPhoto
    readonly property alias showsFigure: item.showsFigure
    readonly property alias showsBadge: item.showsBadge
    readonly property alias ringWidth: item.ringWidth
    readonly property alias initial: item.initial
    readonly property bool bobbing: bob.running

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Accessible.role: Accessible.Graphic
    Accessible.name: name.length > 0 ? qsTr("%1's avatar").arg(name) : qsTr("Avatar")

    AvatarItem {
        id: item
        objectName: "avatarItem"
        // 4 % larger than the circle: room for the badge, which hangs over its corner.
        width: view.size * 1.04 + 1
        height: width
        size: view.size
        avatar: view.avatar
        photoUrl: view.photoUrl
        name: view.name
        animated: view.animated
        pose: view.pose
        ring: view.ring
        discColor: AppPalette.accentTint
        initialsColor: AppPalette.accentDeep
        badgeColor: AppPalette.accent
        badgeSymbolColor: AppPalette.onAccent
        badgeBorderColor: AppPalette.surface

        SequentialAnimation on rise {
            id: bob
            running: view.animated && item.showsFigure && !SystemPrefs.reduceMotion && view.visible
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 1; duration: 1200; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0; duration: 1200; easing.type: Easing.InOutQuad }
            onRunningChanged: if (!running) item.rise = 0
        }
    }
}
