// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The top contributors as a card: the first `limit` rows of `entries` ({identity, rank,
// name, isMe, coverage, walks}); the user's own row tinted. Names come from the server:
// plain text, elided.
Column {
    id: list

    property var entries: []
    property int limit: 10
    readonly property var shown: entries.slice(0, Math.max(0, limit))

    spacing: 8
    Text {
        text: qsTr("Top contributors")
        font: AppFonts.buttonLabel
        color: AppPalette.textPrimary
        Accessible.role: Accessible.Heading
    }
    CardSurface {
        width: list.width
        padding: 0
        Column {
            width: parent.width
            Repeater {
                model: list.shown
                Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "leader_" + index
                    width: parent.width
                    height: Math.max(44, values.implicitHeight + 20)
                    // Rounded only where the row meets the card's own rounded corners.
                    radius: index === 0 || index === list.shown.length - 1 ? 16 : 0
                    color: modelData.isMe ? AppPalette.accentTint : "transparent"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.rank + ", " + modelData.name + (modelData.isMe ? qsTr(", you") : "")
                    Text {
                        id: rank
                        x: 12
                        width: 26
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(modelData.rank)
                        font.family: AppFonts.subheadline.family
                        font.pixelSize: AppFonts.subheadline.pixelSize
                        font.weight: Font.DemiBold
                        color: modelData.rank <= 3 ? AppPalette.accentDeep : AppPalette.textTertiary
                    }
                    // The name, elided, and for the user's own row a "you" tag that
                    // stays whole however long the name.
                    Row {
                        x: 50
                        width: values.x - x - 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text {
                            objectName: "leaderName"
                            width: Math.min(implicitWidth, parent.width - (you.visible ? you.width + parent.spacing : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: AppFonts.subheadline.family
                            font.pixelSize: AppFonts.subheadline.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.textPrimary
                        }
                        Rectangle {
                            id: you
                            visible: modelData.isMe
                            anchors.verticalCenter: parent.verticalCenter
                            width: youText.implicitWidth + 14
                            height: youText.implicitHeight + 4
                            radius: height / 2
                            color: AppPalette.accent
                            Text {
                                id: youText
                                anchors.centerIn: parent
                                text: qsTr("you")
                                font: AppFonts.footnote
                                color: AppPalette.onAccent
                            }
                        }
                    }
                    Column {
                        id: values
                        x: parent.width - width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            anchors.right: parent.right
                            visible: text !== ""
                            text: modelData.coverage
                            font.family: AppFonts.subheadline.family
                            font.pixelSize: AppFonts.subheadline.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.textPrimary
                        }
                        Text {
                            anchors.right: parent.right
                            visible: text !== ""
                            text: modelData.walks
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                    Rectangle {
                        visible: index < list.shown.length - 1
                        x: 50
                        anchors.bottom: parent.bottom
                        width: parent.width - x
                        height: 1
                        color: AppPalette.hairline
                    }
                }
            }
        }
    }
}
