// SPDX-License-Identifier: MIT
// The weekly presence figures: week bounds in Zurich time, days with a clock change, the whole-log
// figures, the streak, friends in distinct minutes, and independence from the machine's zone.
#include "core/types/serverdate.h"
#include "sharing/presence/presencestats.h"

#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>

using namespace qvn;

namespace {

// Checks PresenceStats::compute and topEntry against small hand-built logs whose expected figures
// can be counted in minutes. The helpers turn wall-clock readings in the server's zone into epoch
// seconds, then into samples, friend sightings and a UTC "now" for compute. Nearly all cases share
// one fixed noon on a Wednesday, so the week's bounds never depend on when the tests run. One
// sample stands for one minute, so expected hours are written as a count over 60.
double zurich(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return double(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), serverTimeZone()).toSecsSinceEpoch());
}

QDateTime at(double seconds)
{
    // Milliseconds are whole numbers, so anything finer is cut off. The result is in UTC on
    // purpose: compute gets an instant and has to find the server's local day itself.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), QTimeZone::utc());
}

// Wednesday 16 December 2026, noon in Zurich; the week began on Monday the 14th.
const double kNow = zurich(2026, 12, 16);

PresenceSample sample(double ts, const char *building = nullptr, const char *room = nullptr)
{
    // Fields that are not passed keep their defaults, so a sample without a place differs from one
    // whose place is an empty text.
    PresenceSample s;
    s.ts = ts;
    if (building)
        s.building = QString::fromLatin1(building);
    if (room)
        s.roomId = QString::fromLatin1(room);
    return s;
}

FriendSighting seen(const char *user, double ts, const char *building = nullptr)
{
    return { QString::fromLatin1(user), ts,
        building ? std::optional<QString>(QString::fromLatin1(building)) : std::nullopt };
}

// A sample a minute from `from` (inclusive) to `to` (exclusive).
QList<PresenceSample> minutes(double from, double to, const char *building = nullptr)
{
    QList<PresenceSample> out;
    // Steps in elapsed seconds, not in wall-clock minutes. Across a clock change it therefore
    // yields the real number of minutes, and 09:00 to 12:00 yields 180 samples, since 12:00 itself
    // is excluded.
    for (double ts = from; ts < to; ts += 60)
        out.append(sample(ts, building));
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestPresenceStats : public QObject
{
    Q_OBJECT
private slots:
    void emptyLog()
    {
        const PresenceStats stats = PresenceStats::compute({}, {}, at(kNow));
        QCOMPARE(stats.weekHours, 0.0);
        QCOMPARE(stats.perWeekday.size(), 7);
        const QStringList labels { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(stats.perWeekday[i].label, labels[i]);
            QCOMPARE(stats.perWeekday[i].hours, 0.0);
            // All seven days are present even without samples, Monday first, each dated at local
            // midnight in the server's zone.
            QCOMPARE(stats.perWeekday[i].day, QDate(2026, 12, 14 + i).startOfDay(serverTimeZone()));
        }
        QVERIFY(!stats.mostVisitedBuilding && !stats.mostVisitedRoom && !stats.longestDay);
        QCOMPARE(stats.streakDays, 0);
        QVERIFY(stats.friendRanking.isEmpty() && stats.friendPerWeekday.isEmpty()
            && stats.friendTopBuilding.isEmpty());
    }

    void weekBounds_data()
    {
        QTest::addColumn<double>("ts");
        QTest::addColumn<int>("weekday"); // -1: not this week
        QTest::newRow("Monday 00:00:00 opens the week") << zurich(2026, 12, 14, 0, 0, 0) << 0;
        QTest::newRow("Sunday 23:59:59 before it") << zurich(2026, 12, 13, 23, 59, 59) << -1;
        QTest::newRow("now itself") << kNow << 2;
        // 12:00:01 lies in the same minute as now and is still left out, so the upper bound is
        // compared by the second, not by the minute.
        QTest::newRow("a second after now") << kNow + 1 << -1;
    }

    void weekBounds()
    {
        QFETCH(double, ts);
        QFETCH(int, weekday);
        // The same time goes in as an own sample and as a sighting, so both lists are held to the
        // same bounds.
        const PresenceStats stats = PresenceStats::compute({ sample(ts) }, { seen("u-bob", ts) }, at(kNow));
        QCOMPARE(stats.weekHours, weekday >= 0 ? 1 / 60.0 : 0.0);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(stats.perWeekday[i].hours, i == weekday ? 1 / 60.0 : 0.0);
        QCOMPARE(stats.friendRanking.size(), weekday >= 0 ? 1 : 0);
    }

    void clockChangeDays_data()
    {
        QTest::addColumn<QDate>("sunday");
        QTest::addColumn<int>("hours");
        // The 23-hour day gives 1380 samples and the 25-hour day 1500.
        QTest::newRow("spring forward") << QDate(2026, 3, 29) << 23;
        QTest::newRow("fall back") << QDate(2026, 10, 25) << 25;
    }

    void clockChangeDays()
    {
        // A sample every minute of the whole Sunday: one entry, with the day's real length.
        QFETCH(QDate, sunday);
        QFETCH(int, hours);
        // Both ends come from local midnights. Adding 86400 seconds to the start would miss the
        // real end by an hour on these days.
        const double start = double(sunday.startOfDay(serverTimeZone()).toSecsSinceEpoch());
        const double end = double(sunday.addDays(1).startOfDay(serverTimeZone()).toSecsSinceEpoch());
        // Now is the last second of the Sunday. One second later it would be Monday, and the whole
        // day would belong to the week before.
        const PresenceStats stats = PresenceStats::compute(minutes(start, end), {}, at(end - 1));
        QCOMPARE(stats.perWeekday[6].day, sunday.startOfDay(serverTimeZone()));
        // On the long day one hour of clock readings occurs twice. Counting distinct local
        // readings would give 24 here instead of 25.
        QCOMPARE(stats.perWeekday[6].hours, double(hours));
        QCOMPARE(stats.weekHours, double(hours));
        QCOMPARE(stats.longestDay->hours, double(hours));
    }

    void wholeLogFigures()
    {
        // Earlier weeks count for the most visited places and the longest day; equal counts go
        // to the code that sorts first; a sample after now still counts there.
        QList<PresenceSample> log = minutes(zurich(2026, 11, 2, 9), zurich(2026, 11, 2, 12), "CAB");
        log += minutes(zurich(2026, 12, 15, 9), zurich(2026, 12, 15, 10), "HG");
        log += sample(zurich(2026, 12, 15, 11), "HG", "HG.E0.12");
        log += sample(zurich(2026, 12, 15, 11, 1), "HG", "HG.E0.12");
        log += sample(zurich(2026, 12, 15, 11, 2), "HG", "HG.E0.11");
        // This sample makes the room tie: without it HG.E0.12 would lead by 2 to 1. It also lifts
        // CAB from 180 to 181.
        log += sample(kNow + 3600, "CAB", "HG.E0.11");
        // The empty literals are not null pointers, so both fields are set, to empty texts.
        log += sample(kNow + 3660, "", "");
        const PresenceStats stats = PresenceStats::compute(log, {}, at(kNow));
        QCOMPARE(stats.mostVisitedBuilding, QStringLiteral("CAB")); // 181 against 63
        QCOMPARE(stats.mostVisitedRoom, QStringLiteral("HG.E0.11")); // 2 each: the first in order
        QCOMPARE(stats.longestDay->day, QDate(2026, 11, 2).startOfDay(serverTimeZone()));
        QCOMPARE(stats.longestDay->hours, 3.0);
        QCOMPARE(stats.weekHours, 63 / 60.0); // the two after now are left out
    }

    void streak_data()
    {
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<int>("streak");
        QTest::newRow("today, yesterday, the day before") << QList<int> { 0, 1, 2 } << 3;
        // A day without a sample today does not break the streak; counting then starts from
        // yesterday.
        QTest::newRow("yesterday and the day before") << QList<int> { 1, 2 } << 2;
        QTest::newRow("none today or yesterday") << QList<int> { 2, 3, 4 } << 0;
        QTest::newRow("a gap ends it") << QList<int> { 0, 1, 3, 4 } << 2;
        // Five days before the 16th is Friday the 11th, so the streak reaches back past Monday the
        // 14th.
        QTest::newRow("across the week start") << QList<int> { 0, 1, 2, 3, 4, 5 } << 6;
    }

    void streak()
    {
        QFETCH(QList<int>, daysAgo);
        QFETCH(int, streak);
        QList<PresenceSample> log;
        // The rows list the nearest day first, so the log runs backwards in time and the streak
        // must not need a sorted log. The subtraction stays a valid date only for fewer than 16
        // days back.
        for (int ago : daysAgo)
            log.append(sample(zurich(2026, 12, 16 - ago, 8)));
        QCOMPARE(PresenceStats::compute(log, {}, at(kNow)).streakDays, streak);
    }

    void friendsInDistinctMinutes()
    {
        // Minutes are clock minutes, not spans of 60 seconds: 10:00:59 and 10:01:00 are a second
        // apart and count as two. With 10:01:30 falling into the second of them, u-bob has two
        // minutes on Tuesday and two on Wednesday, 4 in all.
        const QList<FriendSighting> sightings {
            seen("u-bob", zurich(2026, 12, 15, 10, 0, 59), "HG"),
            seen("u-bob", zurich(2026, 12, 15, 10, 1, 0), "HG"), // next minute: counts
            seen("u-bob", zurich(2026, 12, 15, 10, 1, 30), "CAB"), // same minute: counts once
            seen("u-bob", zurich(2026, 12, 16, 9), "CAB"), seen("u-bob", zurich(2026, 12, 16, 9, 5), "CAB"),
            seen("u-cleo", zurich(2026, 12, 14, 8)), // no building
            seen("u-dan", zurich(2026, 12, 13, 8), "HG"), // last week
            seen("u-eve", kNow + 60, "HG"), // after now
        };
        const PresenceStats stats = PresenceStats::compute({}, sightings, at(kNow));
        QCOMPARE(stats.friendRanking,
            QList<PresenceStats::FriendRank>({ { "u-bob", 4 / 60.0 }, { "u-cleo", 1 / 60.0 } }));
        QCOMPARE(stats.friendPerWeekday.value("u-bob"), QList<double>({ 0, 2 / 60.0, 2 / 60.0, 0, 0, 0, 0 }));
        QCOMPARE(stats.friendPerWeekday.value("u-cleo"), QList<double>({ 1 / 60.0, 0, 0, 0, 0, 0, 0 }));
        // CAB has three of u-bob's sightings and HG two. u-cleo is ranked but has no building, so
        // there is no entry for her at all.
        QCOMPARE(stats.friendTopBuilding, (QMap<QString, QString> { { "u-bob", "CAB" } }));
    }

    void topEntryIgnoresMapOrder()
    {
        // The fixed seed repeats the same generator sequence in every run. Insertion order is
        // shuffled because the order in which a QHash is walked is unspecified and must not decide
        // a tie.
        std::mt19937 rng(3);
        // CAB and ML tie at 7 and CAB sorts first. AAA sorts before both but has only 6, so the
        // count must be compared before the name.
        QList<std::pair<QString, int>> entries { { "HG", 4 }, { "CAB", 7 }, { "ML", 7 }, { "ETZ", 2 },
            { "AAA", 6 } };
        for (int round = 0; round < 20; ++round) {
            std::shuffle(entries.begin(), entries.end(), rng);
            QHash<QString, int> counts;
            for (const auto &[key, count] : entries)
                counts.insert(key, count);
            QCOMPARE(
                PresenceStats::topEntry(counts), std::make_optional(std::pair { QStringLiteral("CAB"), 7 }));
        }
        QVERIFY(!PresenceStats::topEntry({}));
    }

    void weekdaysAddUpToTheWeek()
    {
        QList<PresenceSample> log;
        // Monday and Tuesday give 547 samples each. Wednesday's run on to 12:06, but only those up
        // to 12:00 count, which is 241. The week is 1335 minutes, or 22.25 hours.
        for (int day = 14; day <= 16; ++day)
            log += minutes(zurich(2026, 12, day, 8), zurich(2026, 12, day, day == 16 ? 12 : 17, 7));
        const PresenceStats stats = PresenceStats::compute(log, {}, at(kNow));
        double sum = 0;
        for (const PresenceStats::DayHours &day : stats.perWeekday)
            sum += day.hours;
        // Keeps the comparison below from passing on two zeros.
        QVERIFY(stats.weekHours > 20);
        // Each day's hours are rounded separately as doubles, so the sum may differ from the total
        // in the last digits.
        QVERIFY(std::abs(sum - stats.weekHours) < 1e-9);
    }

    void sameResultsInAnyMachineZone()
    {
        // Both runs cross a Zurich midnight, where a day cut in Los Angeles or Tokyo time would
        // split the samples differently.
        QList<PresenceSample> log = minutes(zurich(2026, 12, 13, 22), zurich(2026, 12, 14, 2), "HG");
        log += minutes(zurich(2026, 12, 15, 23, 30), zurich(2026, 12, 16, 0, 30), "CAB");
        const QList<FriendSighting> sightings { seen("u-bob", zurich(2026, 12, 14, 0, 10), "HG") };
        const QByteArray saved = qgetenv("TZ");
        const PresenceStats reference = PresenceStats::compute(log, sightings, at(kNow));
        for (const char *zone : { "America/Los_Angeles", "Asia/Tokyo" }) {
            qputenv("TZ", zone);
            // Makes the C library read the changed TZ variable; setting it alone need not take
            // effect.
            tzset();
            QCOMPARE(PresenceStats::compute(log, sightings, at(kNow)), reference);
        }
        qputenv("TZ", saved);
        tzset();
        // Of the four hours around the week's start, only the two after midnight belong to this
        // Monday.
        QCOMPARE(reference.perWeekday[0].hours, 2.0);
        QCOMPARE(reference.perWeekday[1].hours, 0.5);
        QCOMPARE(reference.perWeekday[2].hours, 0.5);
    }

    void zoneIsKnown()
    {
        // The fall-back to the device zone never runs where the zone database is installed.
        QVERIFY(serverTimeZone().isValid());
    }

    void unusableTimesAreLeftOut()
    {
        // NaN is false in every ordered comparison, and 1e300 is far beyond a 64-bit count of
        // seconds. Only the last sample has a time inside the week, hence the single minute
        // expected below.
        const QList<PresenceSample> log { sample(qQNaN(), "HG"), sample(-1), sample(1e300),
            sample(kNow - 60) };
        const PresenceStats stats = PresenceStats::compute(log, { seen("u-bob", qInf()) }, at(kNow));
        QCOMPARE(stats.weekHours, 1 / 60.0);
        QCOMPARE(stats.mostVisitedBuilding, QStringLiteral("HG")); // places count without a time
        QVERIFY(stats.friendRanking.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPresenceStats)
#include "tst_presencestats.moc"
