// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// "Just me": the solo lunch's card, the user's own picture and "Just you — swipe solo"; a tap
// starts a solo round (`started`). One element for screen readers.
PressableButton {
    id: control
    objectName: "soloCard"

    signal started()

    implicitHeight: surface.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Just me") + ", " + subtitle.text
    Accessible.onPressAction: control.started()
    onClicked: control.started()

    contentItem: Item {}
    background: CardSurface {
        id: surface
        width: control.width
        Item {
            width: surface.width - 2 * surface.padding
            implicitHeight: Math.max(portrait.height, texts.implicitHeight)
            GroupPortrait {
                id: portrait
                size: 56
                groupId: "solo"
                name: qsTr("Just me")
            }
            Column {
                id: texts
                x: portrait.width + 12
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    width: parent.width
                    text: qsTr("Just me")
                    textFormat: Text.PlainText
                    font.family: AppFonts.body.family
                    font.pixelSize: AppFonts.body.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                    Accessible.ignored: true
                }
                Text {
                    id: subtitle
                    width: parent.width
                    text: qsTr("Just you \u2014 swipe solo")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                    Accessible.ignored: true
                }
            }
        }
    }
}
