// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The app's window on the desktop: phone-sized (390 x 844 logical pixels), painted with the
// palette's background, the Basic controls style re-coloured from the palette, and the text
// sans as the default font. Screens go into `content`, which the themed root rebuilds on a
// theme switch. The window itself is the templates' ApplicationWindow: the Basic style's one
// only sets the colour, which this one sets anyway, and importing the style here would load
// its libraries before a first frame that shows no control (the screens import it themselves).
T.ApplicationWindow {
    id: window

    property alias content: themedRoot.content
    // The current tree built from `content` (rebuilt on every theme switch).
    readonly property Item root: themedRoot.item

    width: 390
    height: 844
    minimumWidth: 320
    minimumHeight: 568
    title: "VismoQHV"
    color: AppPalette.background
    font: AppFonts.body

    palette.window: AppPalette.background
    palette.windowText: AppPalette.textPrimary
    palette.base: AppPalette.surface
    palette.alternateBase: AppPalette.surfaceMuted
    palette.text: AppPalette.textPrimary
    palette.button: AppPalette.surfaceMuted
    palette.buttonText: AppPalette.textPrimary
    palette.highlight: AppPalette.accent
    palette.highlightedText: AppPalette.onAccent
    palette.placeholderText: AppPalette.textTertiary
    palette.mid: AppPalette.hairline
    palette.dark: AppPalette.textSecondary
    palette.light: AppPalette.surface

    ThemedRoot {
        id: themedRoot
        anchors.fill: parent
    }
}
