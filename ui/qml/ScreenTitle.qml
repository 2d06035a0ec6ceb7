// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Screen and section titles: the display sans (bold, 22, tracking -0.2), or in the parchment
// theme the book serif (24, no tracking); text colour in both. The theme is read once when the
// title is created: a title on screen keeps its face until its view is rebuilt, which the
// themed root does on every theme switch.
Text {
    id: title

    readonly property bool parchment: _parchmentAtCreation
    property bool _parchmentAtCreation: false

    font: parchment ? AppFonts.screenTitleParchment : AppFonts.screenTitle
    color: AppPalette.textPrimary
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Component.onCompleted: _parchmentAtCreation = AppPalette.parchment
}
