// SPDX-License-Identifier: MIT
#include "navigate/navlivetracking.h"

#include "core/async.h"
#include "guidance/livetrackreducer.h"
#include "map/mapscene.h"
#include "navigate/mapme.h"
#include "navigate/navigatemodel.h"
#include "venue/store/venuestore.h"

#include <QPointer>
#include <limits>

namespace qvn {

// Turns taps, floor picks and position updates into live-track events and carries out what the
// reducer decides. All of them go through send, which stores the new state in the model and then
// starts or stops following. While live, handleFix checks each position and watchPositionLost
// covers the time when none arrive; both report back through send. Level changes run as detached
// tasks on the model.
const char *const NavLiveTracking::kPositionLost = "Position lost: live track paused";

void NavLiveTracking::send(LiveTrackEvent event)
{
    const bool hasFix = m.currentPosition().has_value();
    const LiveTrackState old = m.liveTrack();
    const LiveTrackState next = LiveTrackReducer::reduce(old, event, hasFix);
    // Staying live never stores a new state: a locate tap only toggles between north up and
    // heading up, and other events change nothing here.
    if (old.isLive() && next.isLive()) {
        if (event == LiveTrackEvent::LocateTapped) {
            m.setBrowseHeadingUp(!m.browseHeadingUp());
            m.hapticLight();
            m.updateBrowseFollow(true);
            announceFollowState();
        }
        return;
    }
    if (next == old)
        return;
    // Stored before the side effects, so code reached from stopLiveTrack or startLiveTrack already
    // sees the new state.
    m.setLiveTrack(next);
    if (!next.isLive()) {
        // Moving between two states that are not live, such as paused to off, has nothing to tear
        // down.
        if (old.isLive())
            stopLiveTrack();
        if (next.kind() == LiveTrackState::Kind::Paused
            && next.reason() == LiveTrackPauseReason::PositionLost)
            m.setToast(QString::fromLatin1(kPositionLost));
        return;
    }
    m.setBrowseHeadingUp(false);
    m.hapticLight();
    startLiveTrack();
    announceFollowState();
}

void NavLiveTracking::announceFollowState()
{
    switch (m.followState()) {
    case 0:
        m.announce(QStringLiteral("Show my position"));
        break;
    case 1:
        m.announce(QStringLiteral("Following you — tap to turn with you"));
        break;
    default:
        m.announce(QStringLiteral("Map turns with you — tap for north up"));
        break;
    }
}

void NavLiveTracking::startLiveTrack()
{
    // Floor evidence from an earlier live period must not influence this one.
    m_liveFloor.reset();
    const std::optional<MyLocation> here = m.currentPosition();
    if (here && here->levelId && m.levelId() != here->levelId)
        showLevelIfKnown(*here->levelId);
    m.updateMapMe();
    m.updateBrowseFollow(true);
    if (m_liveLostWatch)
        m_liveLostWatch->cancel();
    CancelToken token;
    m_liveLostWatch = token;
    detach(watchPositionLost(token), "position-lost watch");
}

void NavLiveTracking::stopLiveTrack()
{
    if (m_liveLostWatch) {
        // Reset before cancelling: the watch resumes inside `cancel` and must find no handle.
        CancelToken token = *m_liveLostWatch;
        m_liveLostWatch.reset();
        token.cancel();
    }
    m_liveFloor.reset();
    m.stopFollowing();
}

QCoro::Task<> NavLiveTracking::watchPositionLost(CancelToken token)
{
    QPointer<NavigateModel> self(&m);
    while (!token.isCancelled()) {
        const bool slept = co_await sleep(m.clock(), kWatchEvery, token);
        // A cancel comes from leaving live or from the model's destructor: touch nothing.
        if (!slept || !self || !m.liveTrack().isLive())
            co_return;
        const std::optional<MyLocation> here = m.currentPosition();
        // No position counts as infinitely old. With a 15 s limit and checks every 2 s, an age of
        // 14 s passes and the next check at 16 s reports the loss; exactly 15 s still passes.
        const double age = here ? m.clock().now() - here->timestamp : std::numeric_limits<double>::infinity();
        if (age > m_liveFloor.policy.staleAfter)
            send(LiveTrackEvent::PositionLost);
    }
}

void NavLiveTracking::handleFix()
{
    if (!m.liveTrack().isLive())
        return;
    const std::optional<MyLocation> here = m.currentPosition();
    if (!here) {
        send(LiveTrackEvent::PositionLost);
        return;
    }
    if (m.routeSession() || m.guideActive()) {
        send(LiveTrackEvent::RouteStarted);
        return;
    }
    // The camera no longer follows although tracking is live, which is taken as the user having
    // moved the map; picking a start point is exempt.
    if (!m.scene().follow() && !m.pickingStart()) {
        send(LiveTrackEvent::UserGesture);
        return;
    }
    const std::optional<QString> target
        = m_liveFloor.update(m.levelId(), here->levelId, std::nullopt, m.clock().now());
    if (target)
        showLevelIfKnown(*target);
}

void NavLiveTracking::pickFloor(const QString &levelId)
{
    // Picking the floor already shown sends no event, so tracking continues. For another floor the
    // event goes first, so tracking can react before the level changes.
    if (!m.levelId() || *m.levelId() != levelId)
        send(LiveTrackEvent::FloorPicked);
    detach(m.selectLevel(levelId), "floor pick");
}

void NavLiveTracking::updateMapMe()
{
    m.scene().updateMe(mapMeFor(m.currentPosition(), m.needleHeading(), m.clock().now()));
}

void NavLiveTracking::showLevelIfKnown(const QString &levelId)
{
    // A level the venue doesn't know is ignored and the shown floor stays.
    if (m.venue().level(levelId))
        detach(m.selectLevel(levelId), "live floor switch");
}

void NavLiveTracking::cancelLostWatch()
{
    if (m_liveLostWatch)
        m_liveLostWatch->cancel();
}

} // namespace qvn
