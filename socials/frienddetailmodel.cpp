// SPDX-License-Identifier: MIT
#include "socials/frienddetailmodel.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "platform/clock/clock.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/stats/weekbars.h"
#include "socials/friendremoval.h"
#include "socials/socialsharing.h"
#include "socials/socialsvalues.h"

#include <QVariantMap>
#include <cmath>

namespace qvn {

// Keeps one friend's page in step with its sources. Signals from positions, presence, groups and
// sharing lead to recomputed rows or straight to a notification, and the rows are compared with
// the stored ones before anything is announced. A one-second tick renews the location while the
// page shows, because ages move on without any signal. The removal runs as a detached task that
// reports back only if the model still exists.
FriendDetailModel::FriendDetailModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_app(services.app)
{
    Q_ASSERT(m_s.app && m_s.clock);
    if (m_s.positions)
        connect(m_s.positions, &FriendLocationSource::changed, this, &FriendDetailModel::updateLocation);
    if (m_s.presence)
        connect(m_s.presence, &PresenceLog::weekStatsChanged, this, &FriendDetailModel::updateStats);
    connect(m_s.app, &AppModel::groupsChanged, this, &FriendDetailModel::updateStats);
    if (m_s.sharing) {
        connect(m_s.sharing, &SocialSharing::sharedUserIdsChanged, this, &FriendDetailModel::sharingChanged);
        connect(m_s.sharing, &SocialSharing::sharingEnabledChanged, this, &FriendDetailModel::sharingChanged);
    }
    updateLocation();
    updateStats();
}

FriendDetailModel::~FriendDetailModel()
{
    // The pending callback holds a bare `this`, so it must not outlive the model.
    if (m_tick != 0)
        m_s.clock->cancel(m_tick);
}

void FriendDetailModel::setFriendId(const QString &id)
{
    if (id == m_friend.id)
        return;
    // Starting from an empty record keeps the former friend's names from showing when the new id
    // is not among the friends.
    m_friend = UserDTO {};
    m_friend.id = id;
    for (const UserDTO &user : m_s.app->friends())
        if (user.id == id) {
            m_friend = user;
            break;
        }
    setRemoveError({});
    emit friendChanged();
    // `shared` depends on the friend's id, so it may change although the sharing service itself
    // did not.
    emit sharingChanged();
    updateLocation();
    updateStats();
}

QString FriendDetailModel::shownName() const
{
    // A missing and an empty display name both fall back to the username.
    return m_friend.displayName && !m_friend.displayName->isEmpty() ? *m_friend.displayName
                                                                    : m_friend.username;
}

void FriendDetailModel::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    // Cancelling first leaves at most one tick pending, whichever way the switch goes.
    if (m_tick != 0)
        m_s.clock->cancel(m_tick);
    m_tick = 0;
    if (m_showing) {
        // Ages stood still while the page was hidden, so they are renewed now instead of a second
        // later.
        updateLocation();
        m_tick = m_s.clock->callAfter(1, [this] { tick(); });
    }
    emit showingChanged();
}

void FriendDetailModel::tick()
{
    // Re-armed before the update: if a handler of locationChanged hides the page, setShowing can
    // then cancel this new tick. In the other order the ticking would go on while hidden.
    m_tick = m_s.clock->callAfter(1, [this] { tick(); });
    updateLocation();
}

QString FriendDetailModel::locationState() const
{
    switch (m_location.state) {
    case FriendLocationRows::State::Fresh:
        return QStringLiteral("fresh");
    case FriendLocationRows::State::Stale:
        return QStringLiteral("stale");
    case FriendLocationRows::State::NotSharing:
        break;
    }
    return QStringLiteral("none");
}

void FriendDetailModel::updateLocation()
{
    // Stays empty without a position source, a friend or an entry for that friend; the rows and
    // the pose are still worked out from that.
    std::optional<FriendLocation> location;
    if (m_s.positions && !m_friend.id.isEmpty()) {
        const QHash<QString, FriendLocation> all = m_s.positions->friendLocations();
        if (const auto it = all.constFind(m_friend.id); it != all.cend())
            location = *it;
    }
    const FriendLocationRows rows = friendLocationRows(location, clockNow(*m_s.clock), m_s.campusBox);
    const QString pose = rawValue(friendPose(location));
    // Most of the work of a tick ends here when the texts read the same as a second ago.
    if (rows.state == m_location.state && rows.place == m_location.place && rows.age == m_location.age
        && pose == m_pose)
        return;
    m_location = rows;
    m_pose = pose;
    emit locationChanged();
}

void FriendDetailModel::updateStats()
{
    // Without a presence log the figures start from empty statistics, but the groups are still
    // looked up.
    const PresenceStats stats = m_s.presence ? m_s.presence->weekStats() : PresenceStats {};
    FriendStatsRows rows = friendStatsRows(stats, m_s.app->groups(), m_friend.id);
    if (rows == m_stats)
        return;
    m_stats = std::move(rows);
    emit statsChanged();
}

bool FriendDetailModel::shared() const
{
    return m_s.sharing && m_s.sharing->isSharedWith(m_friend.id);
}

bool FriendDetailModel::sharingEnabled() const
{
    return m_s.sharing && m_s.sharing->sharingEnabled();
}

QVariantList FriendDetailModel::chartDays() const
{
    QVariantList days;
    for (const PresenceStats::DayHours &day : m_stats.days)
        days.append(weekbars::dayRow(day));
    return days;
}

double FriendDetailModel::barHeight(double hours, bool grown) const
{
    // The scale comes from all the chart's days, so every bar is measured against the same one.
    return weekbars::height(hours, weekbars::scale(m_stats.days), grown);
}

void FriendDetailModel::setShared(bool on)
{
    // This check also covers a missing sharing service, so the pointer is valid below.
    if (sharingEnabled())
        m_s.sharing->setShareWithUser(m_friend.id, on);
}

void FriendDetailModel::remove()
{
    if (m_removing || m_friend.id.isEmpty())
        return;
    // Set before the task starts, so a second call meanwhile returns at the guard above.
    setRemoving(true);
    setRemoveError({});
    QPointer<FriendDetailModel> self(this);
    const QString name = shownName();
    // Everything is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while the lambda object is gone once this statement ends. The id and name
    // also stay those of this friend if `friendId` changes during the request.
    detach(
        [](QPointer<FriendDetailModel> self, AppModel *app, QPointer<SocialSharing> sharing, QString id,
            QString name) -> QCoro::Task<void> {
            const std::optional<QString> failure = co_await removeFriendAndStopSharing(app, sharing, id);
            // The model may have been destroyed during the wait; the removal itself has finished
            // by then.
            if (!self)
                co_return;
            // Cleared before the outcome is announced, so a handler of `removed` already sees the
            // model idle.
            self->setRemoving(false);
            if (failure)
                self->setRemoveError(
                    QStringLiteral("Couldn't remove ") + name + QStringLiteral(": ") + *failure);
            else
                emit self->removed();
        }(self, m_s.app, m_s.sharing, m_friend.id, name),
        "removing a friend");
}

void FriendDetailModel::setRemoving(bool removing)
{
    if (removing == m_removing)
        return;
    m_removing = removing;
    emit removingChanged();
}

void FriendDetailModel::setRemoveError(const QString &error)
{
    if (error == m_removeError)
        return;
    m_removeError = error;
    emit removeErrorChanged();
}

} // namespace qvn

#include "moc_frienddetailmodel.cpp"
