// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// Why live tracking is paused.
enum class LiveTrackPauseReason { UserMoved, FloorPicked, RouteStarted, PositionLost };

/// Whether the map tracks the user live: off, live, or paused for a reason. A value built
/// through the named constructors; the reason is meaningful only when paused.
class LiveTrackState
{
public:
    enum class Kind { Paused, Off, Live };

    static LiveTrackState off() { return { Kind::Off, LiveTrackPauseReason::UserMoved }; }
    static LiveTrackState live() { return { Kind::Live, LiveTrackPauseReason::UserMoved }; }
    static LiveTrackState paused(LiveTrackPauseReason reason) { return { Kind::Paused, reason }; }

    Kind kind() const { return m_kind; }
    /// The reason of a paused state.
    LiveTrackPauseReason reason() const { return m_reason; }
    bool isLive() const { return m_kind == Kind::Live; }

    friend bool operator==(const LiveTrackState &, const LiveTrackState &) = default;

private:
    LiveTrackState(Kind kind, LiveTrackPauseReason reason)
        : m_kind(kind)
        , m_reason(reason)
    {
    }

    Kind m_kind = Kind::Off;
    LiveTrackPauseReason m_reason = LiveTrackPauseReason::UserMoved;
};

} // namespace qvn
