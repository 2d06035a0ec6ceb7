// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui

// A notice over the guidance: an amber symbol, a title, an optional message and, when both an
// action title and an action are given, a button that shows a spinner and cannot be pressed
// while `busy`. Titles and messages wrap; texts are shown as they come.
Item {
    id: card

    property string systemImage
    property string title
    property string message
    property string actionTitle
    property bool busy: false
    property var action: null
    // The button's hint for screen readers.
    property string actionHint
    readonly property bool hasButton: actionTitle !== "" && typeof action === "function"

    implicitHeight: Math.max(40, texts.implicitHeight, hasButton ? 44 : 0) + 24
    height: implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: title

    SoftShadow {
        anchors.fill: parent
        radius: 16
        blur: 5
        offsetY: 2
        shadowOpacity: 0.14
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: AppPalette.surface
    }

    Rectangle {
        id: symbol
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: AppPalette.amberTint
        AppIcon {
            anchors.centerIn: parent
            name: card.systemImage
            size: 18
            color: AppPalette.amber
        }
    }
    Column {
        id: texts
        anchors.left: symbol.right
        anchors.leftMargin: 12
        anchors.right: button.visible ? button.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "noticeTitle"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            font.family: AppFonts.textFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "noticeMessage"
            width: parent.width
            visible: card.message !== ""
            text: card.message
            textFormat: Text.PlainText
            font: AppFonts.footnote
            color: AppPalette.textSecondary
            wrapMode: Text.Wrap
        }
    }
    PressableButton {
        id: button
        objectName: "noticeAction"
        visible: card.hasButton
        enabled: !card.busy
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Math.max(44, label.implicitWidth + 32)
        implicitHeight: 44
        focusPolicy: Qt.NoFocus
        contentItem: Item {
            Text {
                id: label
                anchors.centerIn: parent
                visible: !card.busy
                text: card.actionTitle
                textFormat: Text.PlainText
                font.family: AppFonts.textFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppPalette.onAccent
            }
            C.BusyIndicator {
                objectName: "noticeSpinner"
                anchors.centerIn: parent
                visible: card.busy
                running: card.busy
                width: 24
                height: 24
                palette.dark: AppPalette.onAccent
            }
        }
        background: Rectangle {
            radius: height / 2
            color: AppPalette.accent
        }
        Accessible.role: Accessible.Button
        Accessible.name: card.actionTitle
        Accessible.description: card.actionHint
        onClicked: if (!card.busy && typeof card.action === "function") card.action()
    }
}
