// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The mark (26) beside the word mark "Vismo" + "QHV" (second run in the accent), 7 apart:
// display sans extra bold 20 at title-3 scale, or the book serif italic 22 in the parchment
// theme; tracking -0.3, one line, never squeezed.
Row {
    id: lockup

    readonly property bool parchment: AppPalette.parchment
    readonly property string plainText: wordMark.plain

    spacing: 7
    LogoMark {
        size: 26
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: wordMark
        readonly property string plain: qsTr("Vismo") + qsTr("QHV")
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.StyledText
        text: qsTr("Vismo") + "<font color=\"" + AppPalette.hexString(AppPalette.accent) + "\">"
              + qsTr("QHV") + "</font>"
        color: AppPalette.textPrimary
        font.family: lockup.parchment ? AppFonts.serifFamily : AppFonts.displayFamily
        font.italic: lockup.parchment
        font.weight: lockup.parchment ? Font.Normal : Font.ExtraBold
        font.pixelSize: (lockup.parchment ? 22 : 20) * AppFonts.textScale
        font.letterSpacing: -0.3
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }
}
