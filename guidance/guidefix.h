// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// One position fed to the route progress tracker. Times are seconds since 1970 on the
/// caller's clock (the engine clock); only differences are ever compared.
struct GuideFix
{
    /// A fix older than this (seconds) no longer moves progress.
    static constexpr double staleAfter = 30.0;

    GuideFix() = default;
    /// Stores the level normalised (see `GuideLevel::normalize`).
    GuideFix(double lon, double lat, std::optional<QString> levelId, double accuracyM, double timestamp);

    double lon = 0; ///< degrees east
    double lat = 0; ///< degrees north
    std::optional<QString> levelId;
    double accuracyM = 0; ///< radius, metres
    double timestamp = 0; ///< seconds since 1970

    /// True when `now` is more than 30 s after the fix's timestamp.
    bool isStale(double now) const;
    /// False when `indoor` is false; else true when `now` is more than 30 s after `time`.
    static bool isStale(double time, bool indoor, double now);

    friend bool operator==(const GuideFix &, const GuideFix &) = default;
};

} // namespace qvn
