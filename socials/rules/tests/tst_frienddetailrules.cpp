// SPDX-License-Identifier: MIT
// The friend page's figures: the week by day, the longest day, the groups together, the
// location rows by age and place, and the age in words.
#include "socials/rules/frienddetailrules.h"

#include <QtTest>

using namespace qvn;

namespace {

// Feeds small hand-built statistics, groups and positions to the friend page's rules and compares
// the resulting texts and figures. This id is the friend being looked at in the statistics and
// group tests, while week() and group() build the data around it. Each table slot ending in _data
// feeds the slot of the same name. Ages are counted back from a fixed moment, so results do not
// depend on the clock.
const QString kGrace = QStringLiteral("u-grace");

// Seven days from a Monday at midnight UTC, each with 0.5 h as the user's own time. No friend is
// given 0.5 h on a day in these tests, so a rule that left the user's hours in place would be
// noticed.
QList<PresenceStats::DayHours> week()
{
    static const char *labels[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    QList<PresenceStats::DayHours> days;
    const QDateTime monday(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 7; ++i)
        days.append({ monday.addDays(i), QString::fromLatin1(labels[i]), 0.5 });
    return days;
}

// The name doubles as the id. `memberIds` and `members` are filled separately, so a test can leave
// one out or make the two disagree; the member records carry nothing but an id.
GroupDTO group(const QString &name, const QStringList &memberIds, const QStringList &members = {})
{
    GroupDTO g;
    g.id = name;
    g.name = name;
    g.memberIds = memberIds;
    for (const QString &id : members) {
        UserDTO user;
        user.id = id;
        g.members.append(user);
    }
    return g;
}

} // namespace

class TestFriendDetailRules : public QObject
{
    Q_OBJECT
private slots:
    void pairedDaysFollowTheShorterList()
    {
        const QList<PresenceStats::DayHours> days = week();
        // Days and values are paired by index: the third day, Wed, keeps its label and date but
        // takes 3 h in place of its own 0.5 h.
        const QList<PresenceStats::DayHours> three = pairedDayHours(days, { 1, 2, 3 });
        QCOMPARE(three.size(), 3);
        QCOMPARE(three.at(2).label, QStringLiteral("Wed"));
        QCOMPARE(three.at(2).day, days.at(2).day);
        QCOMPARE(three.at(2).hours, 3.0);
        // The other way round, two days against four values: the two surplus values are dropped.
        QCOMPARE(pairedDayHours(days.mid(0, 2), { 1, 2, 3, 4 }).size(), 2);
    }

    void statsRows_data()
    {
        QTest::addColumn<double>("ranked"); // negative: not in the ranking
        QTest::addColumn<QList<double>>("perDay"); // empty: no per-day entry
        QTest::addColumn<bool>("chart");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("weekTotal");
        QTest::addColumn<QString>("longest");
        const QList<double> none;
        // 2.25 h reads 2 h 15 min, and the largest day is 1.5 h at index 1, hence Tue.
        QTest::newRow("seen this week")
            << 2.25 << QList<double> { 0, 1.5, 0.75, 0, 0, 0, 0 } << true << 7 << "2 h 15 min"
            << "1 h 30 min \u00B7 Tue";
        // Chart and week total follow the ranked hours, the longest day follows the per-day list.
        // With 0 h ranked the first two give way, yet the 1 h on Tue is still named.
        QTest::newRow("0 h: no chart, a dash, though days hold hours")
            << 0.0 << QList<double> { 0, 1, 0, 0, 0, 0, 0 } << false << 7 << "\u2013"
            << "1 h \u00B7 Tue";
        QTest::newRow("not ranked") << -1.0 << none << false << 0 << "\u2013"
                                    << "";
        QTest::newRow("ranked without days: chart with no days, no longest day")
            << 1.0 << none << true << 0 << "1 h"
            << "";
        // Indexes 2 and 4 both hold 2 h and Wed must win, so a search for the maximum may replace
        // its find only on a strictly larger value.
        QTest::newRow("equal longest days: the earlier")
            << 4.0 << QList<double> { 0, 0, 2, 0, 2, 0, 0 } << true << 7 << "4 h"
            << "2 h \u00B7 Wed";
        QTest::newRow("a longest day of 0: no row")
            << 0.5 << QList<double> { 0, 0, 0, 0, 0, 0, 0 } << true << 7 << "30 min"
            << "";
    }
    void statsRows()
    {
        QFETCH(double, ranked);
        QFETCH(QList<double>, perDay);
        QFETCH(bool, chart);
        QFETCH(int, days);
        QFETCH(QString, weekTotal);
        QFETCH(QString, longest);
        PresenceStats stats;
        stats.perWeekday = week();
        // Another friend is ranked first with 9 h, so a rule that took the first entry instead of
        // searching by id would fail each row.
        stats.friendRanking = { { QStringLiteral("u-linus"), 9 } };
        if (ranked >= 0)
            stats.friendRanking.append({ kGrace, ranked });
        // An empty list in the table means the friend has no key in the map at all, not a key with
        // an empty list.
        if (!perDay.isEmpty())
            stats.friendPerWeekday.insert(kGrace, perDay);
        const FriendStatsRows rows = friendStatsRows(stats, {}, kGrace);
        QCOMPARE(rows.chart, chart);
        QCOMPARE(rows.days.size(), days);
        QCOMPARE(rows.weekTotal, weekTotal);
        QCOMPARE(rows.longestDay, longest);
        QVERIFY(rows.usualBuilding.isEmpty());
    }

    void groupsTogetherKeepTheirOrder()
    {
        // "Just me" is dropped only on an exact match, so the lower-case name and the one with a
        // trailing space stay. "Lunch" has no ids, so its member records decide. "Old" has ids
        // without the friend, and its member record does not count against them.
        const QList<GroupDTO> groups = {
            group(QStringLiteral("Just me"), { kGrace }),
            group(QStringLiteral("just me"), { kGrace }),
            group(QStringLiteral("Lab"), { QStringLiteral("u-linus") }),
            group(QStringLiteral("Just me "), { kGrace }),
            group(QStringLiteral("Lunch"), {}, { QStringLiteral("u-ada"), kGrace }),
            group(QStringLiteral("Old"), { QStringLiteral("u-ada") }, { kGrace }),
        };
        PresenceStats stats;
        QCOMPARE(friendStatsRows(stats, groups, kGrace).groups, QStringLiteral("just me, Just me , Lunch"));
    }

    void locationRows_data()
    {
        QTest::addColumn<bool>("located");
        QTest::addColumn<double>("ageS");
        QTest::addColumn<QString>("building"); // empty: none
        QTest::addColumn<bool>("inBox");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("age");
        QTest::newRow("none") << false << 0.0 << "" << true << "Not sharing with you"
                              << "";
        // The limit is inclusive: 900 s is still fresh and 901 s is stale. Both ages read 15 min,
        // but the wording of place and age changes.
        QTest::newRow("fresh at 900 s") << true << 900.0 << "HG" << true << "On campus \u00B7 HG"
                                        << "Updated 15 min ago";
        QTest::newRow("stale at 901 s") << true << 901.0 << "HG" << true << "Last seen HG"
                                        << "15 min ago";
        QTest::newRow("fresh without building") << true << 42.0 << "" << true << "On campus"
                                                << "Updated 42 s ago";
        QTest::newRow("stale without building") << true << 7200.0 << "" << true << "Last seen on campus"
                                                << "2 h ago";
        QTest::newRow("fresh away") << true << 60.0 << "" << false << "Away from campus"
                                    << "Updated 1 min ago";
        QTest::newRow("stale away") << true << 3.0 * 86400 << "" << false << "Last seen away from campus"
                                    << "3 days ago";
    }
    void locationRows()
    {
        QFETCH(bool, located);
        QFETCH(double, ageS);
        QFETCH(QString, building);
        QFETCH(bool, inBox);
        QFETCH(QString, place);
        QFETCH(QString, age);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const CampusBox box { 8.54, 47.37, 8.55, 47.38 };
        std::optional<FriendLocation> location;
        if (located) {
            location.emplace();
            // Longitude 8.545 is the middle of the box, 8.60 lies beyond its 8.55 edge; the
            // latitude is inside either way.
            location->lon = inBox ? 8.545 : 8.60;
            location->lat = 47.375;
            // An empty table cell leaves the building unset rather than set to an empty string.
            if (!building.isEmpty())
                location->building = building;
            // addSecs counts whole seconds; the ages in the table are whole, so the cast loses
            // nothing.
            location->timestamp = now.addSecs(qint64(-ageS));
        }
        const FriendLocationRows rows = friendLocationRows(location, now, box);
        QCOMPARE(rows.place, place);
        QCOMPARE(rows.age, age);
    }

    void ageInWords_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // A time ahead of now counts as age 0, never as a negative number.
        QTest::newRow("ahead") << -5.0 << "0 s";
        // Ages are rounded down, not to the nearest: 59.9 s stays 59 s, and 3599 s below stays 59
        // min.
        QTest::newRow("59 s") << 59.9 << "59 s";
        QTest::newRow("1 min") << 60.0 << "1 min";
        QTest::newRow("59 min") << 3599.0 << "59 min";
        QTest::newRow("1 h") << 3600.0 << "1 h";
        QTest::newRow("1 day") << 86400.0 << "1 day";
        QTest::newRow("2 days") << 2 * 86400.0 << "2 days";
    }
    void ageInWords()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(friendAgeText(seconds), text);
    }

    void poseFromThePosition()
    {
        QCOMPARE(friendPose(std::nullopt), AvatarPose::idle);
        FriendLocation location;
        QCOMPARE(friendPose(location), AvatarPose::idle);
        location.poseId = QStringLiteral("eating");
        QCOMPARE(friendPose(location), AvatarPose::eating);
        // Pose ids match by exact case, so the capital E makes this an unknown pose, which falls
        // back to idle like a missing one.
        location.poseId = QStringLiteral("Eating");
        QCOMPARE(friendPose(location), AvatarPose::idle);
    }
};

QTEST_MAIN(TestFriendDetailRules)
#include "tst_frienddetailrules.moc"
