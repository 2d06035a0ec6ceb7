// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The locate control: the round locate button and, below it, the pill back to live following
// while following is paused for a reason the user can undo (moved the map, picked a floor, lost
// the position; not for a route start). It keeps no state: `model` decides and is told taps.
Column {
    id: control

    property var model: null
    readonly property string pause: model ? model.liveTrackPause : ""
    readonly property bool pillShown: pause === "userMoved" || pause === "floorPicked" || pause === "positionLost"

    spacing: 8

    RoundIconButton {
        objectName: "locateButton"
        anchors.right: parent.right
        systemImage: control.model ? control.model.locateIcon : "location"
        size: 44
        tinted: control.model !== null && control.model.followState !== 0
        tapAction: function () { if (control.model) control.model.locateMe() }
        Accessible.role: Accessible.Button
        // Plain texts: they name the follow state, not a translated phrase.
        Accessible.name: control.model === null || control.model.followState === 0 ? "Show my position"
                       : control.model.followState === 1 ? "Following you — tap to turn with you"
                       : "Map turns with you — tap for north up"
        Accessible.description: qsTr("Follows you and your floor; tap again to turn the map with you")
    }

    PressableButton {
        id: pill
        objectName: "backToLivePill"
        anchors.right: parent.right
        visible: opacity > 0
        opacity: control.pillShown ? 1 : 0
        enabled: control.pillShown
        Behavior on opacity {
            NumberAnimation { duration: SystemPrefs.reduceMotion ? 0 : 200; easing.type: Easing.OutCubic }
        }
        readonly property bool lost: control.pause === "positionLost"
        implicitWidth: pillRow.implicitWidth + 24
        implicitHeight: Math.max(44, pillRow.implicitHeight + 12)
        focusPolicy: Qt.NoFocus
        background: Item {
            SoftShadow {
                anchors.fill: parent
                radius: height / 2
                blur: 5
                offsetY: 2
                shadowColor: "#141C20"
                shadowOpacity: 0.14
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: AppPalette.surface
            }
        }
        contentItem: Item {
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.lost ? "location.slash" : "location.north.line"
                    size: 13
                    color: AppPalette.accentStrong
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.lost ? qsTr("Position lost · Retry") : qsTr("Back to live")
                    textFormat: Text.PlainText
                    font.family: AppFonts.footnote.family
                    font.pixelSize: AppFonts.footnote.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.accentStrong
                }
            }
        }
        Accessible.role: Accessible.Button
        Accessible.name: lost ? qsTr("Position lost · Retry") : qsTr("Back to live")
        Accessible.description: qsTr("Follows your position and floor again")
        Accessible.ignored: !control.pillShown
        onClicked: if (control.model) control.model.backToLive()
    }
}
