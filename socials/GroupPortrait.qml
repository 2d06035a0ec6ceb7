// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// A group's picture: the painted tile of its id and name in the theme's accent colours.
// Decorative: assistive technologies skip it.
GroupPortraitItem {
    property real size: 56
    width: size
    height: size
    accent: AppPalette.accent
    wedge: AppPalette.accentBright
    glyph: AppPalette.onAccent
    iconFamily: AppFonts.iconFamily
    Accessible.ignored: true
}
