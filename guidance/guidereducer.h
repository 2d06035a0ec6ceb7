// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guideevent.h"
#include "guidance/guidestate.h"

namespace qvn {

/// The guidance state machine: a pure function of state and event (no time, no side effects).
/// Progress moves an active state among guiding, floorChange, offRoute and arrived and keeps
/// the follow flag; start, userPanned, recenter and rerouted set it; an ended state only
/// listens to start.
struct GuideReducer
{
    static GuideState reduce(const GuideState &state, const GuideEvent &event);
};

} // namespace qvn
