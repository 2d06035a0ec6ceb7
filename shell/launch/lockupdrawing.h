// SPDX-License-Identifier: MIT
#pragma once

#include "shell/launch/lockupfilltable.h"
#include "shell/launch/lockupfont.h"
#include "shell/launch/splashframevalues.h"

#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace qvn {

/// The pin's shapes in lockup units (a box 88 high; the pin's 32-unit design box maps by
/// x' = 2.75x - 13.75, y' = 2.75y, so the pin spans x' 0...60.5) and its fill table.
struct LockupShapes
{
    /// Non-zero rule.
    QPainterPath outline;
    /// The outline with the letters cut out: odd-even rule.
    QPainterPath withLetters;
    QPainterPath letters;
    QPainterPath light;
    /// The visible inner half of the rim (the outline stroked 6.05 wide, within the outline).
    QPainterPath rim;
    /// The light shape within the lettered outline.
    QPainterPath shine;
    LockupFillTable::Table fill {};

    /// From paths in design units. An empty outline draws no mark.
    static LockupShapes fromDesign(
        const QPainterPath &outline, const QPainterPath &letters, const QPainterPath &light);
    /// The brand pin's, built on first use and kept for the life of the process.
    static const LockupShapes &brand();
};

/// How the lockup is coloured: the palette's light or dark values, the parchment theme's, and
/// whether motion is reduced (the word mark then cross-fades instead of filling).
struct LockupLook
{
    bool dark = false;
    bool parchment = false;
    bool reduceMotion = false;
};

/// Draws one frame of the launch lockup: the pin on the left and the word mark on the right,
/// centred in a canvas of `size` (logical pixels), scaled down uniformly when narrower than the
/// lockup plus 16 on each side, never up. One liquid fills both: inside the pin in the accent
/// colours with the letters knocked out, across the word mark turning its faint outline into
/// full colour. Nothing of a frame is kept; the word mark's colourings are cached as images.
/// Any thread (the font is measured by the caller).
class LockupDrawing
{
public:
    static void draw(QPainter &painter, QSizeF size, const SplashFrameValues &frame, const LockupFont &font,
        const LockupLook &look, const LockupShapes &shapes = LockupShapes::brand());

    /// The factor the lockup is drawn at in a canvas `canvasWidth` wide, for a word mark
    /// `textWidth` wide: min((canvasWidth - 32) / (textWidth + 68.5), 1), never negative.
    static double fitFactor(double canvasWidth, double textWidth);

    /// The word mark's text parts, localisable: "Vismo" then "QHV".
    static QString firstWord();
    static QString secondWord();
};

} // namespace qvn
