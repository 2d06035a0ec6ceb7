// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A system symbol by name, drawn with the bundled icon font; unknown names draw the
// fallback glyph.
Text {
    id: icon

    property string name
    property real size: 17

    text: SymbolTable.glyphFor(name)
    font.family: AppFonts.iconFamily
    font.pixelSize: size
    color: AppPalette.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
