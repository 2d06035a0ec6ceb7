// SPDX-License-Identifier: MIT
#include "hunt/huntpositionsnapshot.h"

#include "positioning/service/positionprovider.h"

namespace qvn {

// Builds the hunt's snapshot from an estimate, computing x and y afresh from longitude and
// latitude in the given frame. The provider overload passes its current estimate and the campus
// frame through the same conversion.
std::optional<PositionSnapshot> huntPositionSnapshot(
    const std::optional<PositionEstimate> &estimate, const LocalFrame &frame)
{
    if (!estimate)
        return std::nullopt;
    const auto [x, y] = frame.toXY(estimate->lon, estimate->lat);
    return PositionSnapshot { estimate->levelId, x, y, estimate->lon, estimate->lat, estimate->spreadM };
}

std::optional<PositionSnapshot> huntPositionSnapshot(const PositionProvider &provider)
{
    return huntPositionSnapshot(provider.estimate(), LocalFrame::campusDefault());
}

} // namespace qvn
