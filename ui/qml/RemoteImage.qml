// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A picture from the network that fills the frame it is given (the caller clips it). Without
// `url`: the placeholder tile (soft accent with the 44-point symbol `placeholderSymbol` in the
// accent). While loading: a muted rectangle with the shimmer. Loaded: the picture, covering
// the frame. Failed (404, broken data, unsupported address): the placeholder tile. Phase changes
// fade over 0.2 s.
Item {
    id: remote

    property url url
    property string placeholderSymbol: "fork.knife"
    readonly property int status: view.status
    // "tile", "loading" or "image": what is on screen.
    readonly property string phase: view.status === RemoteImageView.Ready ? "image"
        : view.status === RemoteImageView.Loading ? "loading" : "tile"

    RemoteImageView {
        id: view
        objectName: "picture"
        anchors.fill: parent
        url: remote.url
        opacity: remote.phase === "image" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        objectName: "loading"
        anchors.fill: parent
        visible: opacity > 0
        opacity: remote.phase === "loading" ? 1 : 0
        color: AppPalette.surfaceMuted
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        Shimmer {
            anchors.fill: parent
            visible: parent.visible
        }
    }
    Rectangle {
        objectName: "tile"
        anchors.fill: parent
        visible: opacity > 0
        opacity: remote.phase === "tile" ? 1 : 0
        color: AppPalette.accentSoft
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        AppIcon {
            anchors.centerIn: parent
            name: remote.placeholderSymbol
            size: 44
            font.weight: Font.Light
            color: AppPalette.accent
        }
    }
}
