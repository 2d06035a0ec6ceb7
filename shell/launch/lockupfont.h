// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

namespace qvn {

/// The word mark's face and the cap height that places it beside the pin. A fixed size in
/// logical pixels: the lockup does not follow the user's text size.
struct LockupFont
{
    QFont font;
    /// Height of the capitals in logical pixels.
    double capHeight = 0;

    /// The kit's display sans, extra bold, at 30; in the parchment theme the kit's book serif
    /// (roman) at 33.
    static LockupFont forTheme(bool parchment);
    /// `family` at `pixelSize`. When the font database has no such family, the cap height is
    /// 0.7 x the size (the text still draws, in whatever face Qt substitutes).
    static LockupFont of(const QString &family, double pixelSize, QFont::Weight weight);
};

} // namespace qvn
