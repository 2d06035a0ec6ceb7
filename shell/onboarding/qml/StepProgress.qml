// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The onboarding's progress: four capsules 4 points high sharing the width, 6 apart; capsule i
// is lit (accent) when i is at most the step's index, else faint.
Row {
    id: progress
    objectName: "stepProgress"

    property int step: 0
    property string label

    spacing: 6
    height: 4
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    Repeater {
        model: 4
        Rectangle {
            required property int index
            objectName: "capsule" + index
            readonly property bool lit: index <= progress.step
            width: (progress.width - 3 * progress.spacing) / 4
            height: 4
            radius: 2
            color: lit ? AppPalette.accent : AppPalette.surfaceMuted
        }
    }
}
