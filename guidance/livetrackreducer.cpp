// SPDX-License-Identifier: MIT
#include "guidance/livetrackreducer.h"

namespace qvn {

namespace {

using Reason = LiveTrackPauseReason;
using TrackKind = LiveTrackState::Kind;

// Gives the reason for leaving the live state. reduce calls it only from the default branch of
// that state, after LocateTapped and BackToLive have been dealt with, so the default case here
// stands for PositionLost alone. An event added without its own case in either switch would pause
// as PositionLost too.
Reason pauseReason(LiveTrackEvent event)
{
    switch (event) {
    case LiveTrackEvent::UserGesture:
        return Reason::UserMoved;
    case LiveTrackEvent::FloorPicked:
        return Reason::FloorPicked;
    case LiveTrackEvent::RouteStarted:
        return Reason::RouteStarted;
    default:
        return Reason::PositionLost;
    }
}

} // namespace

LiveTrackState LiveTrackReducer::reduce(const LiveTrackState &state, LiveTrackEvent event, bool hasFix)
{
    switch (state.kind()) {
    case TrackKind::Off:
        return event == LiveTrackEvent::LocateTapped && hasFix ? LiveTrackState::live() : state;
    case TrackKind::Live:
        switch (event) {
        case LiveTrackEvent::LocateTapped:
            // With no position there is nothing to follow, so a tap while live ends in a pause
            // rather than in a live state without a fix.
            return hasFix ? state : LiveTrackState::paused(Reason::PositionLost);
        case LiveTrackEvent::BackToLive:
            return state;
        default:
            return LiveTrackState::paused(pauseReason(event));
        }
    case TrackKind::Paused:
        switch (event) {
        case LiveTrackEvent::LocateTapped:
        case LiveTrackEvent::BackToLive:
            return hasFix ? LiveTrackState::live() : state;
        case LiveTrackEvent::RouteStarted:
            return LiveTrackState::paused(Reason::RouteStarted);
        default:
            return state;
        }
    }
    return state;
}

} // namespace qvn
