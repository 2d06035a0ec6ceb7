// SPDX-License-Identifier: MIT
#include "socials/groupstatsmodel.h"

#include "core/appmodel.h"
#include "core/types/jsoncodec.h"
#include "food/grouplunchhistory.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/stats/weekbars.h"

#include <QVariantMap>

namespace qvn {

namespace {

// Keeps one group's statistics as a single view value and turns it into Qt variants for QML. A
// signal from any source, or a new group id, leads to update(), which computes a fresh view,
// stores it only when it differs and then emits changed(). The getters rebuild their lists from
// the stored view on each call, so they do no statistics of their own; only the leaderboard goes
// back to the app model, for pictures.
QVariantList dayList(const QList<PresenceStats::DayHours> &days)
{
    QVariantList list;
    for (const PresenceStats::DayHours &day : days)
        list.append(weekbars::dayRow(day));
    return list;
}

} // namespace

GroupStatsModel::GroupStatsModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_app(services.app)
{
    // update() and the connections below use both without a null check; only the presence log is
    // optional.
    Q_ASSERT(m_s.app && m_s.history);
    connect(m_s.history, &GroupLunchHistory::byGroupChanged, this, &GroupStatsModel::update);
    connect(m_s.app, &AppModel::groupsChanged, this, &GroupStatsModel::update);
    connect(m_s.app, &AppModel::friendsChanged, this, &GroupStatsModel::update);
    connect(m_s.app, &AppModel::meChanged, this, &GroupStatsModel::update);
    if (m_s.presence)
        connect(m_s.presence, &PresenceLog::weekStatsChanged, this, &GroupStatsModel::update);
}

void GroupStatsModel::setGroupId(const QString &id)
{
    if (id == m_groupId)
        return;
    m_groupId = id;
    // Emitted before update(), so a slot on this signal still reads the previous group's figures;
    // changed() follows only if they differ.
    emit groupIdChanged();
    update();
}

void GroupStatsModel::update()
{
    // An id the app does not list still gets figures: compute() then receives a group that carries
    // nothing but the id.
    GroupDTO group;
    group.id = m_groupId;
    for (const GroupDTO &known : m_s.app->groups()) {
        if (known.id == m_groupId) {
            group = known;
            break;
        }
    }
    const PresenceStats mine = m_s.presence ? m_s.presence->weekStats() : PresenceStats {};
    const std::optional<MeDTO> &me = m_s.app->me();
    // No profile gives no id at all rather than an empty one, which could be taken for a user.
    const std::optional<QString> myId = me ? std::optional(me->id) : std::nullopt;
    const GroupStats stats = GroupStats::compute(group, m_s.history->decidedLunches(m_groupId), mine, myId);
    // The lookup holds a guarded pointer, so it answers with no user once the app model is gone.
    QPointer<AppModel> app = m_app;
    GroupStatsView view = groupStatsView(
        stats, mine, myId, [app](const QString &id) { return app ? app->user(id) : std::nullopt; });
    // A source signal that leaves every figure as it was stops here, so QML does not rebuild its
    // lists for nothing.
    if (view == m_view)
        return;
    m_view = std::move(view);
    emit changed();
}

QVariantList GroupStatsModel::bars() const
{
    return dayList(m_view.bars);
}

QVariantList GroupStatsModel::streakWeek() const
{
    return dayList(m_view.streakWeek);
}

double GroupStatsModel::barHeight(double hours, bool grown) const
{
    // The scale comes from all the stored bars, so the heights of one chart stay comparable
    // whichever bar asks.
    return weekbars::height(hours, weekbars::scale(m_view.bars), grown);
}

QString GroupStatsModel::streakRowText() const
{
    return weekbars::streakText(m_view.streakDays);
}

QString GroupStatsModel::streakA11yValue() const
{
    return weekbars::streakA11yValue(m_view.streakWeek);
}

QVariantList GroupStatsModel::tiles() const
{
    QVariantList list;
    for (const GroupStatsView::Tile &tile : m_view.tiles)
        list.append(QVariantMap { { QStringLiteral("value"), tile.value },
            { QStringLiteral("label"), tile.label }, { QStringLiteral("symbol"), tile.symbol } });
    return list;
}

QVariantList GroupStatsModel::leaderboard() const
{
    QVariantList list;
    for (const GroupStatsView::LeaderRow &row : m_view.leaderboard) {
        // The user's own picture comes from the profile; others' from the users the app knows.
        std::optional<AvatarDTO> avatar;
        std::optional<QString> photoUrl;
        const std::optional<MeDTO> &me = m_s.app->me();
        if (me && me->id == row.userId) {
            avatar = me->avatar;
            photoUrl = me->photoUrl;
        } else if (const std::optional<UserDTO> user = m_s.app->user(row.userId)) {
            avatar = user->avatar;
            photoUrl = user->photoUrl;
        }
        // For a user the app does not know, both pictures stay invalid variants, which QML sees as
        // undefined; the row itself is still listed.
        list.append(QVariantMap {
            { QStringLiteral("place"), row.place },
            { QStringLiteral("userId"), row.userId },
            { QStringLiteral("label"), row.label },
            { QStringLiteral("hours"), row.hours },
            { QStringLiteral("first"), row.place == 1 },
            { QStringLiteral("avatar"),
                avatar ? QVariant(encodeJson(*avatar).toObject().toVariantMap()) : QVariant() },
            { QStringLiteral("photoUrl"), photoUrl ? QVariant(*photoUrl) : QVariant() },
        });
    }
    return list;
}

} // namespace qvn

#include "moc_groupstatsmodel.cpp"
