// SPDX-License-Identifier: MIT
#include "guidance/guidereducer.h"

namespace qvn {

namespace {

using GuideKind = GuideState::Kind;

// Computes the next guidance state from the current one and an event. Progress goes through
// fromProgress, which chooses the kind afresh and passes the follow flag on; camera events go
// through withFollow, which keeps the kind and replaces the flag.
GuideState fromProgress(const RouteProgress &p, bool follow)
{
    // Order decides when several conditions hold: arrival beats off-route, which beats a level
    // change.
    if (p.arrived)
        return GuideState::arrived();
    if (p.isOffRoute())
        return GuideState::offRoute(follow);
    if (p.levelChange)
        return GuideState::floorChange(*p.levelChange, follow);
    return GuideState::guiding(follow);
}

// The same active state with the camera following or not.
GuideState withFollow(const GuideState &state, bool follow)
{
    switch (state.kind()) {
    case GuideKind::Guiding:
        return GuideState::guiding(follow);
    case GuideKind::FloorChange:
        return GuideState::floorChange(*state.levelChange(), follow);
    case GuideKind::OffRoute:
        return GuideState::offRoute(follow);
    default:
        return state;
    }
}

} // namespace

GuideState GuideReducer::reduce(const GuideState &state, const GuideEvent &event)
{
    switch (event.kind) {
    case GuideEvent::Kind::Progress:
        // Progress that comes in after arrival or the end is ignored, so it cannot revive
        // guidance.
        return state.isActive() ? fromProgress(event.progress, state.follow()) : state;
    case GuideEvent::Kind::Start:
        return state.isActive() ? withFollow(state, true) : GuideState::guiding(true);
    case GuideEvent::Kind::UserPanned:
        return withFollow(state, false);
    case GuideEvent::Kind::Recenter:
        return withFollow(state, true);
    case GuideEvent::Kind::Rerouted:
        // A new route drops any pending level change and turns following on.
        return state.kind() == GuideKind::Ended ? state : GuideState::guiding(true);
    case GuideEvent::Kind::End:
        return GuideState::ended();
    }
    return state;
}

} // namespace qvn
