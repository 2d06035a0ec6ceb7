// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The button that offers guidance to a place. Icon-only: the round guide control with the
// location arrow (14), taking 34 x 34 in the layout while its touch area stays 44 x 44. Text
// form: the arrow (12 / 14) and `label` on the primary button, full width unless `compact`.
// Tapping plays a light haptic, then calls `action`.
Item {
    id: guide

    property bool compact: false
    property bool iconOnly: false
    property string label
    // The accessibility hint of the button (what tapping it does).
    property string hint: qsTr("Plans a walking route to this place")
    property var action: null
    readonly property Item button: iconOnly ? iconButton : textButton

    function trigger() {
        KitHaptics.lightImpact();
        if (typeof action === "function")
            action();
    }

    implicitWidth: iconOnly ? 34 : textButton.implicitWidth
    implicitHeight: iconOnly ? 34 : textButton.implicitHeight
    width: !iconOnly && !compact && parent ? parent.width : implicitWidth

    GuideArrowButton {
        id: iconButton
        visible: guide.iconOnly
        x: -5
        y: -5
        Accessible.name: guide.label
        Accessible.description: guide.hint
        contentItem: AppIcon {
            name: "location.fill"
            size: 14
            font.bold: true
            color: iconButton.foreground
        }
        onClicked: guide.trigger()
    }

    PrimaryButton {
        id: textButton
        visible: !guide.iconOnly
        width: parent.width
        fullWidth: !guide.compact
        text: guide.label
        Accessible.name: guide.label
        Accessible.description: guide.hint
        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: row.implicitHeight
            Row {
                id: row
                anchors.centerIn: parent
                spacing: guide.compact ? 6 : 8
                AppIcon {
                    name: "location.fill"
                    size: guide.compact ? 12 : 14
                    height: guide.compact ? 14 : 16
                    font.bold: true
                    color: labelText.color
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: labelText
                    text: guide.label
                    font: textButton.font
                    color: KitMath.brightness(textButton.foreground, textButton.shownBrightness)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        onClicked: guide.trigger()
    }
}
