// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// One group on the socials list: its picture, name, member line, who of it is on campus now (a
// live dot, "N on campus now") and where it last ate. A tap opens the group (`opened`); the
// pencil in the corner, with a tap area widened to 44 points, asks for the editor
// (`editGroup`). One element for screen readers: the card's summary, with "Edit group" named
// as its other action (Qt has no custom accessibility actions, so the pencil is not a second
// element). `card` is one map of the list model's `cards`.
PressableButton {
    id: control

    property var card: ({})
    property string sportsClub: ""
    signal opened(string groupId)
    signal editGroup(string groupId)

    readonly property string groupId: card && card.id ? card.id : ""
    readonly property int onCampus: card && card.onCampus !== undefined && card.onCampus !== null ? card.onCampus : -1

    objectName: "groupCard_" + groupId
    implicitHeight: surface.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: card && card.accessibility ? card.accessibility : ""
    Accessible.description: qsTr("Actions: Edit group")
    Accessible.onPressAction: control.opened(control.groupId)
    onClicked: control.opened(control.groupId)

    function editAction() { control.editGroup(control.groupId) }

    contentItem: Item {}
    background: CardSurface {
        id: surface
        width: control.width
        padding: 14

        Item {
            width: surface.width - 2 * surface.padding
            implicitHeight: Math.max(portrait.height, texts.implicitHeight)

            GroupPortrait {
                id: portrait
                size: 56
                groupId: control.groupId
                name: control.card && control.card.title ? control.card.title : ""
                sportsClub: control.sportsClub
            }
            // Each line is one line, cut with "…" before the pencil's column: names may be long
            // and may carry line breaks.
            Column {
                id: texts
                x: portrait.width + 12
                width: parent.width - x - 44
                spacing: 3
                Text {
                    objectName: "groupTitle"
                    width: parent.width
                    text: control.card && control.card.title ? control.card.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppFonts.body.family
                    font.pixelSize: AppFonts.body.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                    Accessible.ignored: true
                }
                Text {
                    objectName: "groupMembers"
                    width: parent.width
                    text: control.card && control.card.memberLine ? control.card.memberLine : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                    Accessible.ignored: true
                }
                Row {
                    visible: control.onCampus > 0
                    spacing: 6
                    LiveDot {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 7
                    }
                    Text {
                        objectName: "groupOnCampus"
                        text: qsTr("%1 on campus now").arg(control.onCampus)
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                        Accessible.ignored: true
                    }
                }
                Text {
                    objectName: "groupLastLunch"
                    visible: text.length > 0
                    width: parent.width
                    text: control.card && control.card.lastLunch ? control.card.lastLunch : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppFonts.footnote
                    color: AppPalette.textTertiary
                    Accessible.ignored: true
                }
            }
        }
    }

    // The pencil is the card's own child above its background: inside the background the
    // card's press would take its taps and open the group instead.
    PressableButton {
        id: pencil
        objectName: "editGroupButton"
        // 44 points to touch, a 17-point glyph to see.
        width: 44
        height: 44
        x: control.width - surface.padding - width + 10
        y: surface.padding - 10
        z: 1
        Accessible.ignored: true
        onClicked: control.editAction()
        contentItem: Item {
            AppIcon {
                anchors.centerIn: parent
                name: "pencil"
                size: 17
                color: AppPalette.accentStrong
            }
        }
    }
}
