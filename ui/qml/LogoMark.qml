// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The brand mark: the pin with the QHV letters cut out (accent) and the highlight (muted
// accent at `lightOpacity`, moved by `shift` design units, only on the pin body) in a
// `size` x `size` square. Animating `shift` slides the highlight across the fixed pin.
PinMark {
    id: mark

    property real size: 50

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    bodyColor: AppPalette.accent
    lightColor: AppPalette.accentMuted
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("VismoQHV")
}
