// SPDX-License-Identifier: MIT
#include "shell/launch/lockupfont.h"

#include "ui/appfonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>

namespace qvn {

// Picks the word mark's face by theme, registering the bundled fonts first so that `of` can look
// the family up in the font database and measure its capitals.
LockupFont LockupFont::forTheme(bool parchment)
{
    AppFonts::registerBundledFonts();
    const AppFonts &fonts = *AppFonts::shared();
    return parchment ? of(fonts.serifFamily(), 33, QFont::Normal)
                     : of(fonts.displayFamily(), 30, QFont::ExtraBold);
}

LockupFont LockupFont::of(const QString &family, double pixelSize, QFont::Weight weight)
{
    LockupFont out;
    const double size = std::isfinite(pixelSize) && pixelSize >= 1 ? pixelSize : 30;
    out.font = QFont(family);
    out.font.setPixelSize(int(std::lround(size)));
    out.font.setWeight(weight);
    out.font.setHintingPreference(QFont::PreferNoHinting);
    // Without the family check the metrics would be those of the face Qt substitutes; at size 30
    // the fallback is 21.
    const double measured = QFontDatabase::hasFamily(family) ? QFontMetricsF(out.font).capHeight() : 0.0;
    out.capHeight = measured > 0 ? measured : 0.7 * size;
    return out;
}

} // namespace qvn
