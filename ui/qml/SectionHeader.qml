// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// A section's title row: `title` in the screen-title style and, only when both `trailing` and
// `action` are given, a trailing text button (button font, strong accent) that calls `action`.
// Title and button share the first baseline.
Item {
    id: header

    property string title
    property string trailing
    property var action: null
    readonly property bool hasButton: trailing !== "" && typeof action === "function"

    implicitWidth: 358
    implicitHeight: titleText.implicitHeight

    ScreenTitle {
        id: titleText
        anchors.left: parent.left
        anchors.right: button.visible ? button.left : parent.right
        anchors.rightMargin: 8
        text: header.title
        maximumLineCount: 2
    }
    T.AbstractButton {
        id: button
        objectName: "trailingButton"
        visible: header.hasButton
        anchors.right: parent.right
        anchors.baseline: titleText.baseline
        text: header.trailing
        font: AppFonts.buttonLabel
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        contentItem: Text { text: button.text; font: button.font; color: AppPalette.accentStrong }
        onClicked: if (header.hasButton) header.action()
    }
}
