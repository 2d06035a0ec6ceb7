// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A dish several members liked: a 64-point photo, the dish (with "Leading" when it leads), its
// canteen and price, everyone who said yes (all of them, overlapping) and "3/4 like it · ★ 1".
// `row` is one of `FoodResultScreen.view.liked`; it reads as one element.
CardSurface {
    id: liked
    property var row: ({})
    property Component avatarView: null

    Accessible.role: Accessible.StaticText
    Accessible.name: [row.dish, row.line, row.count].join(", ")

    Item {
        width: parent.width
        implicitHeight: Math.max(64, column.implicitHeight)
        RemoteImage {
            id: photo
            width: 64
            height: 64
            clip: true
            url: liked.row.imageUrl || ""
            placeholderSymbol: liked.row.symbol || "fork.knife"
        }
        Column {
            id: column
            x: photo.width + 12
            width: parent.width - x
            spacing: 4
            Row {
                width: parent.width
                spacing: 6
                Text {
                    width: Math.min(implicitWidth, parent.width - (leader.visible ? leader.width + 6 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    text: liked.row.dish || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: AppFonts.body.family
                    font.pixelSize: AppFonts.body.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                }
                StatusPill {
                    id: leader
                    anchors.verticalCenter: parent.verticalCenter
                    visible: liked.row.leader === true
                    kind: StatusPill.Green
                    systemImage: "crown.fill"
                    text: qsTr("Leading")
                }
            }
            Text {
                width: parent.width
                text: liked.row.line || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Flow {
                width: parent.width
                spacing: 6
                Row {
                    objectName: "likedVoters"
                    spacing: -6
                    Repeater {
                        model: liked.row.voters || []
                        FoodAvatar {
                            required property var modelData
                            avatarView: liked.avatarView
                            name: modelData.name
                            photoUrl: modelData.photoUrl
                            size: 22
                        }
                    }
                }
                Text {
                    objectName: "likedCount"
                    text: liked.row.count || ""
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }
        }
    }
}
