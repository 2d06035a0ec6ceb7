// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidestate.h"

namespace qvn {

/// The running turn-by-turn guidance as the navigate model holds it. For now only the parts
/// that the map focus and the locate button read: the guidance state (active states own the
/// camera and the shown floor) and the re-plan bookkeeping. The model announces every write.
struct GuideSession
{
    GuideState state = GuideState::overview();
    bool rerouting = false;
    int offRouteReroutes = 0;
};

} // namespace qvn
