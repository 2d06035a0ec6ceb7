// SPDX-License-Identifier: MIT
#include "profile/profilestatsmodel.h"

#include "core/appmodel.h"
#include "core/types/jsoncodec.h"
#include "profile/stats/engine/longestdaytext.h"
#include "profile/stats/engine/rankedfriends.h"
#include "profile/stats/engine/ringmetric.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/stats/campushourstext.h"
#include "sharing/stats/weekbars.h"

#include <QSet>
#include <cmath>

namespace qvn {

namespace {

// Turns a week of presence into the lists and texts the stats section binds to. A new week from
// the log enters through `refresh` and `showWeek`, while a friend list change goes straight to
// `rebuild` and reuses the stored week. `rebuild` is the one place that fills the rings, days,
// scale and ranking, and it emits `changed` only when the week or the ranking differs from what is
// shown. The text getters read the stored week directly, so they rely on that same signal.
QVariantMap ringRow(const RingMetric &ring)
{
    return { { QStringLiteral("kind"),
                 ring.kind == RingMetric::Kind::hours ? QStringLiteral("hours") : QStringLiteral("streak") },
        { QStringLiteral("title"), ring.title }, { QStringLiteral("value"), ring.value },
        { QStringLiteral("goal"), ring.goal }, { QStringLiteral("decimals"), ring.decimals },
        { QStringLiteral("suffix"), ring.suffix }, { QStringLiteral("a11yValue"), ring.a11yValue },
        { QStringLiteral("detail"), ring.detail },
        { QStringLiteral("progress"), ringProgress(ring.value, ring.goal) } };
}

} // namespace

ProfileStatsModel::ProfileStatsModel(AppModel &app, PresenceLog *log, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , m_app(&app)
    , m_log(log)
    , m_locale(locale)
{
    if (log)
        connect(log, &PresenceLog::weekStatsChanged, this, &ProfileStatsModel::refresh);
    connect(&app, &AppModel::friendsChanged, this, &ProfileStatsModel::rebuild);
    // Builds once right away, so the lists are filled before any signal arrives, also without a
    // log.
    refresh();
}

void ProfileStatsModel::refresh()
{
    showWeek(m_log ? m_log->weekStats() : PresenceStats {});
}

void ProfileStatsModel::showWeek(const PresenceStats &week)
{
    m_week = week;
    rebuild();
}

void ProfileStatsModel::rebuild()
{
    // Computed before the comparison because it depends on more than the week: a friend added,
    // removed or renamed changes the rows while the hours stay the same.
    const QVariantList ranking = rankingRows();
    // `m_built` lets the first run through. A fresh model with an empty week and no ranking would
    // otherwise equal its own defaults and never get its rings.
    if (m_built && m_week == m_shownWeek && ranking == m_ranking)
        return;
    m_built = true;
    m_shownWeek = m_week;
    m_ranking = ranking;
    m_rings.clear();
    for (const RingMetric &ring : RingMetric::metrics(m_week, m_locale))
        m_rings.append(ringRow(ring));
    m_days.clear();
    for (const PresenceStats::DayHours &day : m_week.perWeekday)
        m_days.append(weekbars::dayRow(day));
    // One scale for the whole week, kept for `barHeight`, so the bars stay comparable with each
    // other.
    m_barScale = weekbars::scale(m_week.perWeekday);
    Q_EMIT changed();
}

// Ranks only people who are friends now; the week's own ranking may still hold others.
QVariantList ProfileStatsModel::rankingRows() const
{
    if (!m_app)
        return {};
    QSet<QString> friendIds;
    for (const UserDTO &user : m_app->friends())
        friendIds.insert(user.id);
    QVariantList rows;
    for (const RankedFriend &entry : rankedFriends(m_week.friendRanking, friendIds)) {
        const std::optional<UserDTO> user = m_app->user(entry.userId);
        QVariant avatar;
        if (user && user->avatar)
            avatar = encodeJson(*user->avatar).toObject().toVariantMap();
        // Places count from zero in the engine and from one on screen: place 0 is shown as 1. An
        // id the app model can't resolve still gets a row, with a general name and no picture.
        rows.append(QVariantMap { { QStringLiteral("place"), entry.place + 1 },
            { QStringLiteral("userId"), entry.userId },
            { QStringLiteral("name"), user ? user->shownName() : tr("Friend") },
            { QStringLiteral("hoursText"), formatHours(entry.hours) }, { QStringLiteral("avatar"), avatar },
            { QStringLiteral("photoUrl"), user ? user->photoUrl.value_or(QString()) : QString() } });
    }
    return rows;
}

QString ProfileStatsModel::streakText() const
{
    return weekbars::streakText(m_week.streakDays);
}

QString ProfileStatsModel::streakA11yValue() const
{
    return weekbars::streakA11yValue(m_week.perWeekday);
}

QString ProfileStatsModel::mostVisitedBuilding() const
{
    return m_week.mostVisitedBuilding.value_or(QStringLiteral("\u2014"));
}

QString ProfileStatsModel::longestDayText() const
{
    // The `qvn::` is needed: inside the class the plain name finds this method, not the free
    // function.
    return qvn::longestDayText(m_week.longestDay, m_locale);
}

double ProfileStatsModel::barHeight(double hours, bool grown) const
{
    return weekbars::height(hours, m_barScale, grown);
}

// Only the distance from the centre decides which ring was hit: a tap at (30, 40) is 50 points
// out, whatever its direction. The ring count limits the hit test to rings that exist.
int ProfileStatsModel::selectionAfterTap(double dx, double dy, int selected) const
{
    return qvn::selectionAfterTap(selected, m_geometry.tapAt(std::hypot(dx, dy), int(m_rings.size())));
}

} // namespace qvn

#include "moc_profilestatsmodel.cpp"
