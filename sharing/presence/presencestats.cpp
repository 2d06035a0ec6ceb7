// SPDX-License-Identifier: MIT
#include "sharing/presence/presencestats.h"

#include "core/types/serverdate.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qvn {

namespace {

// Computes the presence figures in one pass over the samples and one over the sightings. A call
// first fixes today, this week's Monday and a table of day starts in the chosen zone; both passes
// then use that table to turn time stamps into Julian day numbers and count per day, building or
// friend. Counts stay whole until the end and are divided by 60 to give hours. Hash maps collect
// the counts, and since their iteration order is not fixed, the choices made from them break ties
// by key. The two passes fill separate fields of the result.
constexpr std::array<const char *, 7> kWeekdayLabels = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
// Days before and after today whose starts are worked out up front: the log keeps 60 days, and
// this week ends at most 6 days after today. Anything outside (only a hostile or very old log)
// is converted one time stamp at a time.
constexpr qint64 kTableDaysBack = 62;
constexpr qint64 kTableDaysAhead = 8;

// Maps a time stamp (seconds since 1970) to its calendar day in the statistics zone, as a
// Julian day number, by binary search over precomputed day starts.
class DayIndex
{
public:
    DayIndex(const QDate &today, const QTimeZone &zone)
        : m_zone(zone)
        , m_firstDay(today.toJulianDay() - kTableDaysBack)
    {
        // Runs one day past the last covered day, because that start closes the day before it: 62
        // days back, today and 8 ahead are 71 days and need 72 starts. The starts come from the
        // calendar, not from steps of 86400 seconds, since a day with a clock change is shorter or
        // longer.
        for (qint64 day = m_firstDay; day <= today.toJulianDay() + kTableDaysAhead + 1; ++day)
            m_starts.push_back(double(QDate::fromJulianDay(day).startOfDay(zone).toSecsSinceEpoch()));
    }

    [[nodiscard]] qint64 day(double ts) const
    {
        if (ts >= m_starts.front() && ts < m_starts.back()) {
            // Finds the first start after ts; the one before it opens the day. A ts equal to the
            // second start yields index 2, hence m_firstDay + 1, so midnight belongs to the new
            // day.
            const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), ts);
            return m_firstDay + (next - m_starts.begin()) - 1;
        }
        // Callers have checked presenceTimeUsable, so ts * 1000 is at most 1e14 and fits the
        // integer.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ts * 1000)), m_zone);
        return moment.date().toJulianDay();
    }

    [[nodiscard]] QDateTime start(qint64 day) const { return QDate::fromJulianDay(day).startOfDay(m_zone); }

private:
    QTimeZone m_zone;
    qint64 m_firstDay;
    std::vector<double> m_starts; // start of m_firstDay + i, plus the end of the last day
};

bool present(const std::optional<QString> &text)
{
    // An empty name counts as no name, so it cannot become the most visited place.
    return text && !text->isEmpty();
}

std::optional<QString> topKey(const QHash<QString, int> &counts)
{
    const auto top = PresenceStats::topEntry(counts);
    return top ? std::optional<QString>(top->first) : std::nullopt;
}

struct WeekWindow
{
    qint64 firstDay; // Julian day of this week's Monday
    double start; // its 00:00, seconds since 1970
    double now;
    [[nodiscard]] bool contains(double ts) const { return ts >= start && ts <= now; }
};

void addSampleFigures(PresenceStats &stats, const QList<PresenceSample> &samples, const DayIndex &days,
    const WeekWindow &week, qint64 today)
{
    QHash<QString, int> buildings, rooms;
    QHash<qint64, int> perDay, perWeekDay;
    int weekSamples = 0;
    for (const PresenceSample &sample : samples) {
        // Places are counted before the time is looked at, so they do not depend on it; the day
        // figures below do.
        if (present(sample.building))
            ++buildings[*sample.building];
        if (present(sample.roomId))
            ++rooms[*sample.roomId];
        if (!presenceTimeUsable(sample.ts))
            continue;
        const qint64 day = days.day(sample.ts);
        ++perDay[day];
        // Two day counts are needed: perDay takes in the whole log, later moments included, while
        // perWeekDay stops at now.
        if (week.contains(sample.ts)) {
            ++weekSamples;
            ++perWeekDay[day];
        }
    }
    stats.weekHours = weekSamples / 60.0;
    for (qint64 j = 0; j < 7; ++j) {
        const qint64 day = week.firstDay + j;
        // Days without samples, such as those still to come this week, get 0 from value(), so the
        // list has seven entries.
        stats.perWeekday.append({ days.start(day), QString::fromLatin1(kWeekdayLabels[std::size_t(j)]),
            perWeekDay.value(day) / 60.0 });
    }
    stats.mostVisitedBuilding = topKey(buildings);
    stats.mostVisitedRoom = topKey(rooms);

    // The longest day: most samples, the earliest of equal days.
    std::optional<std::pair<qint64, int>> longest;
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it) {
        if (!longest || it.value() > longest->second
            || (it.value() == longest->second && it.key() < longest->first))
            longest = std::pair { it.key(), it.value() };
    }
    if (longest)
        stats.longestDay = PresenceStats::LongestDay { days.start(longest->first), longest->second / 60.0 };

    // A today without samples does not break the streak. With samples on the three days before
    // today, counting starts at yesterday and gives 3; if the last one was two days ago, the
    // result is 0.
    qint64 cursor = perDay.contains(today) ? today : today - 1;
    while (perDay.contains(cursor)) {
        ++stats.streakDays;
        --cursor;
    }
}

void addFriendFigures(PresenceStats &stats, const QList<FriendSighting> &sightings, const DayIndex &days,
    const WeekWindow &week)
{
    // (minute, weekday position) per friend; a minute lies in one day, so distinct minutes are
    // distinct pairs.
    QHash<QString, std::vector<std::pair<qint64, int>>> minutes;
    QHash<QString, QHash<QString, int>> buildings;
    for (const FriendSighting &sighting : sightings) {
        if (!presenceTimeUsable(sighting.ts) || !week.contains(sighting.ts))
            continue;
        const qint64 minute = qint64(std::floor(sighting.ts / 60));
        minutes[sighting.userId].emplace_back(minute, int(days.day(sighting.ts) - week.firstDay));
        // Buildings are counted per sighting, not per distinct minute.
        if (present(sighting.building))
            ++buildings[sighting.userId][*sighting.building];
    }
    for (auto it = minutes.begin(); it != minutes.end(); ++it) {
        std::vector<std::pair<qint64, int>> &seen = it.value();
        std::sort(seen.begin(), seen.end());
        // Sorting has put equal minutes side by side, as unique needs. Sightings at 120, 150 and
        // 185 fall in minutes 2, 2 and 3 and leave two entries, or 2/60 hours.
        seen.erase(std::unique(seen.begin(), seen.end(),
                       [](const auto &a, const auto &b) { return a.first == b.first; }),
            seen.end());
        stats.friendRanking.append({ it.key(), double(seen.size()) / 60 });
        QList<double> perWeekday(7, 0.0);
        for (const auto &[minute, position] : seen) {
            // Keeps the index inside the seven-entry list.
            if (position >= 0 && position < 7)
                perWeekday[position] += 1;
        }
        for (double &hours : perWeekday)
            hours /= 60;
        stats.friendPerWeekday.insert(it.key(), perWeekday);
    }
    std::sort(stats.friendRanking.begin(), stats.friendRanking.end(),
        [](const PresenceStats::FriendRank &a, const PresenceStats::FriendRank &b) {
            // Comparing doubles exactly works here: equal minute counts divided by 60 give the
            // same value, so ties do reach the id.
            return a.hours != b.hours ? a.hours > b.hours : a.userId < b.userId;
        });
    for (auto it = buildings.cbegin(); it != buildings.cend(); ++it) {
        if (const auto top = topKey(it.value()))
            stats.friendTopBuilding.insert(it.key(), *top);
    }
}

} // namespace

PresenceStats PresenceStats::compute(
    const QList<PresenceSample> &samples, const QList<FriendSighting> &sightings, const QDateTime &now)
{
    return compute(samples, sightings, now, serverTimeZone());
}

PresenceStats PresenceStats::compute(const QList<PresenceSample> &samples,
    const QList<FriendSighting> &sightings, const QDateTime &now, const QTimeZone &zone)
{
    PresenceStats stats;
    // An invalid `now` gives the default figures, with perWeekday empty instead of seven entries.
    if (!now.isValid())
        return stats;
    const QDate today = now.toTimeZone(zone).date();
    const DayIndex days(today, zone);
    // dayOfWeek() is 1 for Monday, so a Thursday (4) goes back 3 days and a Monday none.
    const qint64 monday = today.toJulianDay() - (today.dayOfWeek() - 1);
    // Milliseconds keep the fraction of `now`, so a sample from earlier in the same second still
    // counts.
    const WeekWindow week { monday, double(days.start(monday).toSecsSinceEpoch()),
        double(now.toMSecsSinceEpoch()) / 1000 };
    addSampleFigures(stats, samples, days, week, today.toJulianDay());
    addFriendFigures(stats, sightings, days, week);
    return stats;
}

std::optional<std::pair<QString, int>> PresenceStats::topEntry(const QHash<QString, int> &counts)
{
    std::optional<std::pair<QString, int>> best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // With HG 3, CAB 3 and ETA 1 the result is CAB, whichever of the two comes first in the
        // hash.
        if (!best || it.value() > best->second || (it.value() == best->second && it.key() < best->first))
            best = std::pair { it.key(), it.value() };
    }
    return best;
}

} // namespace qvn
