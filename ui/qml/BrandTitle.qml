// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The brand's screen title (sign-in, onboarding steps, the sharing-key unlock, schedule,
// socials): the display sans extra bold at 28 with tracking -0.4, or in the parchment theme the
// book serif at 31 with none; title ink in both. Like `ScreenTitle`, the theme is read when the
// title is made: the themed root rebuilds the view on every theme switch.
Text {
    id: title

    readonly property bool parchment: _parchmentAtCreation
    property bool _parchmentAtCreation: false

    font: parchment ? AppFonts.brandTitleParchment : AppFonts.brandTitle
    color: AppPalette.textPrimary
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Component.onCompleted: _parchmentAtCreation = AppPalette.parchment
}
