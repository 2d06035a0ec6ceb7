// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The red error pill: the error symbol, `message` (caption font, up to 3 lines) and, when
// `retry` is a function, a "Retry" button on a translucent white capsule. White on danger,
// 14 / 10 padding. Slides in from the top with a fade when it appears.
Rectangle {
    id: pill

    property string message
    property var retry: null
    readonly property bool hasRetry: typeof retry === "function"

    implicitWidth: 358
    implicitHeight: Math.max(messageText.implicitHeight, retryButton.visible ? retryButton.implicitHeight : 0) + 20
    radius: height / 2
    color: AppPalette.danger

    AppIcon {
        id: icon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "exclamationmark.circle.fill"
        color: "white"
    }
    Text {
        id: messageText
        objectName: "message"
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: retryButton.visible ? retryButton.left : parent.right
        anchors.rightMargin: retryButton.visible ? 4 : 14
        anchors.verticalCenter: parent.verticalCenter
        text: pill.message
        // Error texts may come from a server: never read as markup.
        textFormat: Text.PlainText
        font: AppFonts.captionLabel
        color: "white"
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        // The failure itself is read, not only the "Retry" button.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    T.AbstractButton {
        id: retryButton
        objectName: "retryButton"
        visible: pill.hasRetry
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Retry")
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: qsTr("Tries again")
        font: AppFonts.captionLabel
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        contentItem: Text { text: retryButton.text; font: retryButton.font; color: "white" }
        background: Rectangle { radius: height / 2; color: Qt.rgba(1, 1, 1, 0.22) }
        onClicked: if (pill.hasRetry) pill.retry()
    }

    // Insertion: in from the top edge with a fade.
    transform: Translate { id: slide; y: 0 }
    ParallelAnimation {
        running: true
        NumberAnimation { target: slide; property: "y"; from: -pill.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
        NumberAnimation { target: pill; property: "opacity"; from: 0; to: 1; duration: 250 }
    }
}
