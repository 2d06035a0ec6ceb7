// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// The footprint of one lift on one level, as the venue data gives it (degrees, m²).
struct LiftUnit
{
    QString levelId;
    double lon = 0;
    double lat = 0;
    std::optional<double> areaM2;
    friend bool operator==(const LiftUnit &, const LiftUnit &) = default;
};

/// One stop of a shaft: a disc in the bundle's local frame (metres).
struct LiftStop
{
    QString levelId;
    double x = 0;
    double y = 0;
    double radiusM = 1;
    friend bool operator==(const LiftStop &, const LiftStop &) = default;
};

/// A vertical lift shaft: id "lift-<i>", at most one stop per level, in joining order.
struct LiftShaft
{
    QString id;
    std::vector<LiftStop> stops;
    friend bool operator==(const LiftShaft &, const LiftShaft &) = default;

    /// Groups lift footprints into shafts. A unit joins the first shaft whose running mean
    /// centre lies within `stackM` and that has no stop on its level yet; otherwise it starts
    /// a new shaft. Units with non-finite coordinates are skipped (they take no number).
    /// Radius: √(area/π) for a positive area, else 1; never below 0.5.
    [[nodiscard]] static std::vector<LiftShaft> fromUnits(
        const std::vector<LiftUnit> &units, double originLon, double originLat, double stackM);
};

/// Free-function spelling of LiftShaft::fromUnits.
[[nodiscard]] inline std::vector<LiftShaft> liftShaftsFromUnits(
    const std::vector<LiftUnit> &units, double originLon, double originLat, double stackM)
{
    return LiftShaft::fromUnits(units, originLon, originLat, stackM);
}

} // namespace qvn
