// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// A position as location sharing sends and shows it: degrees (WGS 84), the level id and the
/// building code when known. Equal when all four fields are equal (a missing text equals only a
/// missing text). Plain value, any thread.
struct ShareFix
{
    double lon = 0;
    double lat = 0;
    std::optional<QString> levelId;
    std::optional<QString> building;

    friend bool operator==(const ShareFix &, const ShareFix &) = default;

    /// The mean Earth radius the sharing distances use, metres.
    static constexpr double earthRadiusM = 6371008.8;

    /// Metres between two fixes by the equirectangular approximation at their mean latitude;
    /// level and building play no part. Cheap enough for every fix and every animation step.
    [[nodiscard]] static double distanceM(const ShareFix &a, const ShareFix &b);

    /// Whether two fixes are on another level or in another building (a missing value differs
    /// from any present one).
    [[nodiscard]] static bool placeChanged(const ShareFix &a, const ShareFix &b);
};

} // namespace qvn
