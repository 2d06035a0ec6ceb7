// SPDX-License-Identifier: MIT
// Live updates of FoodSessionModel: the session's relay channel and the poll.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/realtime/realtimeclient.h"
#include "food/engine/lunchmessage.h"
#include "food/foodsessionmodel.h"

namespace qvn {

void FoodSessionModel::startLive()
{
    stopLive();
    if (!m_session)
        return;
    const QString channel = QStringLiteral("food:session_") + m_session->id;
    if (m_app) {
        // The handler holds the model weakly: after the model is gone it ignores every message.
        QPointer<FoodSessionModel> weak(this);
        m_realtime = &m_app->realtime();
        m_realtimeToken = m_realtime->subscribe(channel, [weak](const QByteArray &payload) {
            if (weak)
                weak->handleRealtime(payload);
        });
        m_realtimeChannel = channel;
    }
    m_pollToken = CancelToken();
    m_pollRunning = true;
    detach(pollLoop(*m_pollToken), "lunch poll");
}

void FoodSessionModel::stopLive()
{
    if (m_realtimeChannel && m_realtimeToken && m_realtime)
        m_realtime->removeHandler(*m_realtimeChannel, *m_realtimeToken);
    m_realtimeChannel.reset();
    m_realtimeToken.reset();
    m_realtime.clear();
    if (m_pollToken) {
        CancelToken token = *std::exchange(m_pollToken, std::nullopt);
        m_pollRunning = false;
        token.cancel(); // the loop resumes inside and ends without touching the model
    }
}

QCoro::Task<void> FoodSessionModel::pollLoop(CancelToken token)
{
    QPointer<FoodSessionModel> self(this);
    Clock &clock = *m_services.clock;
    while (!token.isCancelled()) {
        if (!co_await qvn::sleep(clock, kPollSeconds, token))
            co_return; // cancelled: stopLive or the destructor
        if (!self || token.isCancelled())
            co_return;
        if (m_session && isClosed(*m_session)) {
            m_pollRunning = false; // for good; the channel stays subscribed
            co_return;
        }
        co_await refresh();
        if (!self)
            co_return;
    }
}

void FoodSessionModel::handleRealtime(const QByteArray &data)
{
    const LunchMessage message = LunchMessage::classify(data);
    if (message.action == LunchMessage::Action::follow)
        detach(follow(message.sessionId), "lunch follow");
    else
        detach(refresh(), "lunch refresh");
}

QCoro::Task<void> FoodSessionModel::follow(QString sessionId)
{
    if (!m_app || sessionId.isEmpty())
        co_return;
    if (m_session && m_session->id == sessionId)
        co_return; // already there
    if (m_following == sessionId)
        co_return; // a repeated message while the new session loads
    QPointer<FoodSessionModel> self(this);
    stopLive();
    m_following = sessionId;
    const std::optional<NavLonLat> near = currentPosition();
    const quint64 seq = nextSnapshotSeq();
    std::optional<FoodSessionSnapshot> snapshot;
    std::exception_ptr failure;
    try {
        snapshot = co_await m_app->api().foodSession(sessionId, near);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (m_following == sessionId)
        m_following.reset();
    if (failure) {
        failWith(failure); // live updates stay stopped
        co_return;
    }
    if (!applyAnswer(seq, *snapshot))
        co_return;
    setCelebrate(false);
    rebuildDeck();
    setPhase(Phase::swiping);
    startLive();
}

} // namespace qvn
