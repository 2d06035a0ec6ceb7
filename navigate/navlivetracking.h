// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "guidance/livefloorfollower.h"
#include "guidance/livetrackevent.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qvn {

class CancelToken;
class NavigateModel;

/// Live tracking outside guidance: the map follows the own position floor by floor. Sends
/// every user action and position event through `LiveTrackReducer` and carries out entering
/// and leaving the live state, the position-lost watch (every 2 s on the model's clock; a
/// position older than the policy's 15 s pauses tracking), floor following on each position,
/// floor picking and the map's own-position dot. Part of `NavigateModel`, which owns it;
/// main thread. Exactly one watch runs while live; leaving live and the model's destructor
/// cancel it.
class NavLiveTracking
{
public:
    explicit NavLiveTracking(NavigateModel &model)
        : m(model)
    {
    }

    void send(LiveTrackEvent event);
    void handleFix();
    void pickFloor(const QString &levelId);
    void updateMapMe();

    /// The notice of a lost position.
    static const char *const kPositionLost;
    /// Seconds between two checks of the watch.
    static constexpr double kWatchEvery = 2;

    [[nodiscard]] const LiveFloorFollower &liveFloor() const { return m_liveFloor; }
    [[nodiscard]] bool lostWatchRunning() const { return m_liveLostWatch.has_value(); }
    /// Ends the position-lost watch; its task resumes inside this call and returns at once.
    void cancelLostWatch();

private:
    void startLiveTrack();
    void stopLiveTrack();
    void announceFollowState();
    QCoro::Task<> watchPositionLost(CancelToken token);
    void showLevelIfKnown(const QString &levelId);

    NavigateModel &m;
    LiveFloorFollower m_liveFloor;
    std::optional<CancelToken> m_liveLostWatch; ///< the running position-lost watch
};

} // namespace qvn
