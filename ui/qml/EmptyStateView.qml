// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// What a list shows when it has nothing: the floating pin (or the sleeping pin when
// `sleeping`), `message` (subheadline, secondary, centred, wrapped, never cut) and, when both
// `actionTitle` and `action` are given, a secondary button that calls `action`. 14 apart,
// 32 points of padding, full width. The floating pin rises (-5) and sinks (+3) with its shadow
// narrowing (20) and widening (28), 1.5 s each way; it rests low under Reduce Motion.
Item {
    id: empty

    property string systemImage
    property string message
    property string actionTitle
    property bool sleeping: false
    property var action: null
    readonly property bool hasButton: actionTitle !== "" && typeof action === "function"
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    // The floating pin's raised pose; false at the first frame, so nothing animates then.
    property bool up: false

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 64

    Component.onCompleted: up = !reduceMotion
    onReduceMotionChanged: up = !reduceMotion

    Column {
        id: column
        x: 32
        y: 32
        width: empty.width - 64
        spacing: 14

        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: empty.sleeping ? sleepingPin : floatingPin
        }
        Text {
            objectName: "message"
            width: parent.width
            text: empty.message
            // Messages quote what the user typed: never read as markup.
            textFormat: Text.PlainText
            font: AppFonts.subheadline
            color: AppPalette.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            // Read on its own too: without a button nothing else would say it.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SecondaryButton {
            objectName: "actionButton"
            visible: empty.hasButton
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.actionTitle
            Accessible.name: empty.actionTitle
            Accessible.description: empty.message
            onClicked: if (empty.hasButton) empty.action()
        }
    }

    Component {
        id: sleepingPin
        SleepingPin {}
    }
    Component {
        id: floatingPin
        Column {
            id: floating
            objectName: "floatingPin"
            // 0 = low pose, 1 = raised; swings while `up` and Reduce Motion is off.
            property real lift: 0
            spacing: 6
            Accessible.ignored: true
            SequentialAnimation on lift {
                running: empty.up && !empty.reduceMotion
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1500; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0; duration: 1500; easing.type: Easing.InOutQuad }
            }
            Connections {
                target: empty
                function onReduceMotionChanged() { if (empty.reduceMotion) floating.lift = 0; }
            }
            LogoMark {
                size: 50
                anchors.horizontalCenter: parent.horizontalCenter
                transform: Translate { y: 3 - 8 * floating.lift }
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28 - 8 * floating.lift
                height: 6
                radius: 3
                color: Qt.rgba(0, 0, 0, AppPalette.dark ? 0.4 : 0.12)
            }
        }
    }
}
