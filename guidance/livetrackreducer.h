// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/livetrackevent.h"
#include "guidance/livetrackstate.h"

namespace qvn {

/// The live-tracking state machine, a pure function. Only locateTapped leaves off; a pause
/// keeps its first reason except that routeStarted replaces any; backToLive resumes only from
/// a pause and only with a position (`hasFix`).
struct LiveTrackReducer
{
    static LiveTrackState reduce(const LiveTrackState &state, LiveTrackEvent event, bool hasFix);
};

} // namespace qvn
