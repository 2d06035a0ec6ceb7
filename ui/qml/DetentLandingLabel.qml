// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The visible part of a detent landing: a small capsule with the detent's name while one is
// given. A new name replaces the label with a fresh entrance; the label fades (and, without
// Reduce Motion, scales from 0.85) in and out. It takes no touches and is hidden from the
// screen reader, which hears the landing announcement instead.
//
//     DetentLandingLabel { detent: landing.shown; name: landing.shownName }
Item {
    id: label

    // Raw detent value, -1 for none.
    property int detent: -1
    property string name

    readonly property bool showing: detent >= 0 && name !== ""
    readonly property bool reduceMotion: SystemPrefs.reduceMotion

    implicitWidth: capsule.width
    implicitHeight: capsule.height
    enabled: false
    Accessible.ignored: true

    // The detent and its name change together; react once both have arrived.
    onDetentChanged: Qt.callLater(label.refresh)
    onNameChanged: Qt.callLater(label.refresh)
    property string shownName
    property int shownDetent: -1

    function refresh() {
        if (showing) {
            if (shownDetent !== detent || capsule.opacity === 0) {
                shownName = name;
                shownDetent = detent;
                exit.stop();
                enter.restart();
            }
        } else if (shownDetent !== -1) {
            shownDetent = -1;
            enter.stop();
            exit.restart();
        }
    }

    Rectangle {
        id: capsule
        anchors.centerIn: parent
        width: text.implicitWidth + 20
        height: text.implicitHeight + 6
        radius: height / 2
        color: AppPalette.surfaceMuted
        border.color: AppPalette.hairline
        border.width: 0.5
        opacity: 0
        scale: 1

        Text {
            id: text
            anchors.centerIn: parent
            text: label.shownName
            font: AppFonts.captionLabel
            color: AppPalette.textSecondary
        }
    }

    ParallelAnimation {
        id: enter
        NumberAnimation {
            target: capsule; property: "opacity"; from: 0; to: 1
            duration: label.reduceMotion ? AppMotion.reducedMs : AppMotion.landingLabelMs
            easing.type: label.reduceMotion ? Easing.InOutCubic : Easing.OutCubic
        }
        NumberAnimation {
            target: capsule; property: "scale"; from: label.reduceMotion ? 1 : 0.85; to: 1
            duration: label.reduceMotion ? AppMotion.reducedMs : AppMotion.landingLabelMs
            easing.type: label.reduceMotion ? Easing.InOutCubic : Easing.OutCubic
        }
    }
    ParallelAnimation {
        id: exit
        NumberAnimation {
            target: capsule; property: "opacity"; to: 0
            duration: label.reduceMotion ? AppMotion.reducedMs : AppMotion.landingLabelMs
            easing.type: label.reduceMotion ? Easing.InOutCubic : Easing.OutCubic
        }
        NumberAnimation {
            target: capsule; property: "scale"; to: label.reduceMotion ? 1 : 0.85
            duration: label.reduceMotion ? AppMotion.reducedMs : AppMotion.landingLabelMs
            easing.type: label.reduceMotion ? Easing.InOutCubic : Easing.OutCubic
        }
    }

    Component.onCompleted: {
        if (showing) {
            shownName = name;
            shownDetent = detent;
            capsule.opacity = 1;
        }
    }
}
