// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The card over the map while a planned route is shown: start ring, line and destination pin
// beside the start label (a button back to choosing a start) and the destination's title, and
// two round buttons that swap start and destination and end the route. Touch areas reach beyond
// what is drawn (11 points above and below the start row, 4 around each circle) without
// making the card taller. Stateless: every action is a call on `navModel` or `routeModel`.
Item {
    id: bar
    objectName: "routeTopBar"

    required property var navModel
    required property var routeModel
    property string destinationTitle
    property string startLabel

    implicitHeight: content.implicitHeight + 28

    GlassCard { anchors.fill: parent }

    Row {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        Column {
            id: marks
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 10
                height: 10
                radius: 5
                color: "transparent"
                border.width: 2.5
                border.color: AppPalette.accent
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2
                height: 14
                color: AppPalette.hairline
            }
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "mappin.circle.fill"
                size: 14
                color: AppPalette.accent
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - marks.width - swapButton.width - endButton.width - 3 * content.spacing
            spacing: 10

            // The row takes its own height; its touch area is 22 points taller.
            Item {
                width: parent.width
                height: startRow.implicitHeight
                Row {
                    id: startRow
                    width: parent.width
                    spacing: 6
                    Text {
                        id: startText
                        objectName: "startLabelText"
                        width: Math.min(implicitWidth, startRow.width - pencil.width - startRow.spacing)
                        text: bar.startLabel
                        textFormat: Text.PlainText
                        font: AppFonts.subheadline
                        color: AppPalette.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppIcon {
                        id: pencil
                        anchors.verticalCenter: parent.verticalCenter
                        name: "pencil"
                        size: 11
                        color: AppPalette.accentStrong
                    }
                }
                PressableButton {
                    objectName: "changeStartButton"
                    x: 0
                    y: -11
                    width: parent.width
                    height: parent.height + 22
                    focusPolicy: Qt.NoFocus
                    background: null
                    contentItem: Item {}
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Start: ") + bar.startLabel
                    Accessible.description: qsTr("Choose a different starting point")
                    onClicked: bar.navModel.changeStart()
                }
            }

            Text {
                objectName: "destinationText"
                width: parent.width
                text: bar.destinationTitle
                textFormat: Text.PlainText
                font: AppFonts.buttonLabel
                color: AppPalette.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        NavRouteRoundButton {
            id: swapButton
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.up.arrow.down"
            symbolSize: 14
            symbolColor: AppPalette.accentStrong
            accessibleName: qsTr("Swap start and destination")
            accessibleHint: qsTr("Plans the route the other way round")
            onClicked: bar.navModel.swapStartAndDestination()
        }
        NavRouteRoundButton {
            id: endButton
            anchors.verticalCenter: parent.verticalCenter
            symbol: "xmark"
            symbolSize: 15
            symbolColor: AppPalette.textPrimary
            accessibleName: qsTr("End route")
            accessibleHint: qsTr("Closes the route")
            onClicked: bar.routeModel.endRoute()
        }
    }
}
