// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The dozing pin: the mark (50) leaning 14° back about its bottom centre and breathing
// (x 1 + 0.03 b, y 1 - 0.025 b, b over 3 s) above a shadow (30 + 3 b wide), with three "z"
// rising 26 points while they drift right and fade (3.6 s each, a third apart). Everything is
// a function of the wall clock, redrawn at most 30 times a second; under Reduce Motion drawn
// once at b = 0.5 with the letters at rest. Hidden from screen readers.
Column {
    id: pin

    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    property real clock: Date.now() / 1000
    readonly property real breath: KitMath.breath(clock, reduceMotion)

    spacing: 6
    Accessible.ignored: true

    Timer {
        interval: 34
        repeat: true
        running: !pin.reduceMotion && pin.visible
        onTriggered: pin.clock = Date.now() / 1000
    }

    Item {
        width: 50
        height: 50
        anchors.horizontalCenter: parent.horizontalCenter
        LogoMark {
            id: mark
            size: 50
            transform: [
                Scale {
                    origin.x: 25
                    origin.y: 50
                    xScale: 1 + 0.03 * pin.breath
                    yScale: 1 - 0.025 * pin.breath
                },
                Rotation {
                    origin.x: 25
                    origin.y: 50
                    angle: -14
                }
            ]
        }
        // The snore overlay at the mark's top trailing corner, not rotated.
        Item {
            x: 50 - 24 + 18
            y: -14
            width: 24
            height: 30
            Repeater {
                model: 3
                Text {
                    required property int index
                    readonly property real progress: KitMath.snoreProgress(pin.clock, index, pin.reduceMotion)
                    readonly property point shift: KitMath.snoreOffset(progress)
                    objectName: "snore" + index
                    x: shift.x
                    y: 30 - height + shift.y
                    text: qsTr("z")
                    font.family: AppFonts.textFamily
                    font.pixelSize: 10 + 3 * index
                    font.bold: true
                    color: AppPalette.accentMuted
                    opacity: KitMath.snoreOpacity(progress, pin.reduceMotion)
                }
            }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 30 + 3 * pin.breath
        height: 6
        radius: 3
        color: Qt.rgba(0, 0, 0, AppPalette.dark ? 0.4 : 0.12)
    }
}
