// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A selectable chip: optional symbol and `title` (caption font, one line) with 14 / 8 padding on
// a muted capsule; selected, the brand gradient capsule grows out of the centre and fades in
// with the spring (only fades under Reduce Motion) and the text turns on-accent. Tapping plays
// a selection tick and calls `tapAction` (a function); the caller owns `selected`. Touches up to 7 points above
// and below the chip still hit it.
PressableButton {
    id: chip

    property string title
    property string systemImage
    property bool selected: false
    property var tapAction: null
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    readonly property real layerScale: selected || reduceMotion ? 1 : 0.01
    readonly property real layerOpacity: selected ? 1 : 0
    readonly property int changeMs: reduceMotion ? AppMotion.reducedMs : 380

    topPadding: 0
    bottomPadding: 0
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    containmentMask: QtObject {
        function contains(point: point): bool {
            return point.x >= 0 && point.x <= chip.width && point.y >= -7 && point.y <= chip.height + 7;
        }
    }
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: title
    onClicked: {
        KitHaptics.selection();
        if (typeof tapAction === "function")
            tapAction();
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        SoftShadow {
            anchors.fill: parent
            radius: height / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: AppPalette.surfaceMuted
        }
        Rectangle {
            id: selectionLayer
            objectName: "selectionLayer"
            anchors.fill: parent
            radius: height / 2
            scale: chip.layerScale
            opacity: chip.layerOpacity
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AppPalette.accentBright }
                GradientStop { position: 0.42; color: AppPalette.accentBright }
                GradientStop { position: 0.425; color: AppPalette.accent }
                GradientStop { position: 1; color: AppPalette.accent }
            }
            Behavior on scale { NumberAnimation { duration: chip.changeMs; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
            Behavior on opacity { NumberAnimation { duration: chip.changeMs; easing.type: Easing.OutCubic } }
        }
        Row {
            id: label
            anchors.centerIn: parent
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            bottomPadding: 8
            spacing: 6
            AppIcon {
                visible: chip.systemImage !== ""
                name: chip.systemImage
                size: 13
                color: titleText.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: titleText
                text: chip.title
                font: AppFonts.captionLabel
                maximumLineCount: 1
                color: chip.selected ? AppPalette.onAccent : AppPalette.textPrimary
                anchors.verticalCenter: parent.verticalCenter
                Behavior on color { ColorAnimation { duration: chip.changeMs } }
            }
        }
    }
}
