// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"
#include "positioning/localframe.h"
#include "positioning/positionestimate.h"

#include <optional>

namespace qvn {

class PositionProvider;

/// The hunt's position from a positioning estimate: level, longitude, latitude and spread as
/// the estimate has them, x/y recomputed from longitude and latitude in `frame`. A bundle's
/// estimate is in the bundle's own frame, which need not be the campus frame the hunt measures
/// its 15-m moves in. None without an estimate.
[[nodiscard]] std::optional<PositionSnapshot> huntPositionSnapshot(
    const std::optional<PositionEstimate> &estimate, const LocalFrame &frame);

/// The provider's current estimate in the campus frame (`LocalFrame::campusDefault()`).
/// Main thread, cheap: fit for the hunt controller's position source.
[[nodiscard]] std::optional<PositionSnapshot> huntPositionSnapshot(const PositionProvider &provider);

} // namespace qvn
