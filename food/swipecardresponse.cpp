// SPDX-License-Identifier: MIT
#include "food/swipecardresponse.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

/// The threshold measured against the colour response's own 140-point travel.
constexpr double kResponseScale = 110.0 / 140.0;
constexpr double kStampFadeMax = 0.4;

} // namespace

SwipeCardResponse swipeCardResponse(double q, bool dark, double slam)
{
    // std::clamp would let NaN through into every field, so a non-finite q counts as a card at
    // rest.
    if (!std::isfinite(q))
        q = 0;
    // At the like threshold q = 1 gives p of about 0.786; p reaches 1 near q = 1.27.
    const double p = std::clamp(q * kResponseScale, -1.0, 1.0);
    // At most one of like and pass is above zero.
    const double like = std::max(p, 0.0);
    const double pass = std::max(-p, 0.0);
    const double k = dark ? 0.7 : 1.0;
    const double e = dark ? 0.75 : 1.0;
    const double n = pass * e;

    SwipeCardResponse r;
    r.brightness = like * 0.06 * k - 0.12 * n;
    r.saturation = 1 - 0.35 * n;
    r.glow = like * k * 0.45;
    r.accentWash = 0.28 * like * k;
    r.blackWash = 0.22 * pass * e;
    r.shadowOpacity = 0.14 + 0.08 * n;
    r.shadowRadius = 12 - 5 * n;
    r.shadowOffsetY = 6 - 2 * n;
    // Stamps follow the unscaled q, so the fade reaches 0.4 right at the threshold; q = 0.5 gives
    // 0.2.
    r.likeStamp = slam > 0 ? 1 : std::clamp(q, 0.0, 1.0) * kStampFadeMax;
    r.nopeStamp = slam < 0 ? 1 : std::clamp(-q, 0.0, 1.0) * kStampFadeMax;
    return r;
}

} // namespace qvn
