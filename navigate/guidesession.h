// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidestate.h"
#include "guidance/routeprogresstracker.h"

#include <QString>
#include <optional>

namespace qvn {

/// The running turn-by-turn guidance as the navigate model holds it: the route followed by its
/// progress tracker, the guidance state, the step last announced and the re-plan bookkeeping.
/// A value: every change reads the model's copy, changes it and writes it back, and the model
/// announces every write.
struct GuideSession
{
    RouteProgressTracker tracker { GuidePath() };
    GuideState state = GuideState::overview();
    int lastStepIndex = 0; ///< the step whose instruction was announced last
    bool rerouting = false; ///< a re-plan runs; a second one is refused
    std::optional<QString> rerouteError; ///< the text of the last failed re-plan
    int offRouteReroutes = 0; ///< re-plans asked for while off the route
};

} // namespace qvn
