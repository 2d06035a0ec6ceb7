// SPDX-License-Identifier: MIT
#include "positioning/liftshaft.h"

#include "core/geo/metresperdegree.h"

#include <cmath>

namespace qvn {

namespace {

// Sorts lift footprints into vertical shafts in one pass over the input. Each unit is converted to
// metres about the origin and offered to the groups in the order they were opened; the first that
// accepts it keeps it, otherwise a new group opens. The order of the input therefore decides both
// the grouping and the lift numbers.
struct Group
{
    std::vector<LiftStop> stops;
    double sumX = 0;
    double sumY = 0;

    // Needs at least one stop, since the centre is sum over count; fromUnits adds a stop right
    // after opening a group. Stops at x 0 and 2 give a centre of 1.
    [[nodiscard]] bool accepts(const LiftStop &stop, double stackM) const
    {
        const double cx = sumX / double(stops.size());
        const double cy = sumY / double(stops.size());
        if (std::hypot(stop.x - cx, stop.y - cy) > stackM)
            return false;
        for (const LiftStop &s : stops) {
            if (s.levelId == stop.levelId)
                return false;
        }
        return true;
    }
};

} // namespace

std::vector<LiftShaft> LiftShaft::fromUnits(
    const std::vector<LiftUnit> &units, double originLon, double originLat, double stackM)
{
    const double c = std::cos(geo::radians(originLat));
    std::vector<Group> groups;
    for (const LiftUnit &unit : units) {
        if (!std::isfinite(unit.lon) || !std::isfinite(unit.lat))
            continue;
        LiftStop stop;
        stop.levelId = unit.levelId;
        stop.x = geo::MetresPerDegree::eastCosFirst(unit.lon - originLon, c);
        stop.y = geo::kCampusFrameScale.north(unit.lat - originLat);
        double r = 1;
        if (unit.areaM2 && *unit.areaM2 > 0)
            r = std::sqrt(*unit.areaM2 / M_PI);
        // An area of 0.5 m² gives √(0.5/π) ≈ 0.40, which is raised to 0.5.
        stop.radiusM = std::max(r, 0.5);
        Group *target = nullptr;
        for (Group &g : groups) {
            if (g.accepts(stop, stackM)) {
                target = &g;
                break;
            }
        }
        if (!target)
            target = &groups.emplace_back();
        target->stops.push_back(stop);
        target->sumX += stop.x;
        target->sumY += stop.y;
    }
    std::vector<LiftShaft> shafts;
    shafts.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
        shafts.push_back({ QStringLiteral("lift-%1").arg(i), std::move(groups[i].stops) });
    return shafts;
}

} // namespace qvn
