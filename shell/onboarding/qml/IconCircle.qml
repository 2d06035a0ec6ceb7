// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A system symbol (17, semibold, accent) centred in a 36 × 36 filled circle: the leading icon
// of the onboarding's feature rows and choice cards.
Rectangle {
    property string symbol

    width: 36
    height: 36
    radius: 18
    color: AppPalette.accentSoft
    Accessible.ignored: true

    AppIcon {
        anchors.centerIn: parent
        name: parent.symbol
        size: 17
        color: AppPalette.accent
    }
}
