// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A number that follows `target` with one of the shared animations, or with the short
// ease-in-out under Reduce Motion: the motion modifier of the kit for numeric properties.
//
//     MotionValue { id: chipScale; target: selected ? 1.06 : 1; curve: AppMotion.spring }
//     scale: chipScale.value
SpringAnimator {
    id: motion

    property real target
    property var curve: AppMotion.spring

    reduceMotion: SystemPrefs.reduceMotion
    onTargetChanged: motion.animateWith(motion.target, motion.curve)
    Component.onCompleted: motion.jumpTo(motion.target)
}
