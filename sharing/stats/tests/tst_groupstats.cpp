// SPDX-License-Identifier: MIT
// Group figures: lunches and the favourite canteen, the top five, the week added up over the
// user and the members, and the usual building by votes.
#include "sharing/stats/groupstats.h"

#include <QtTest>

using namespace qvn;

namespace {

// "-" stands for a lunch without a result.
FoodLunchDTO lunch(const QString &canteen)
{
    FoodLunchDTO l;
    // An empty `canteen` still makes a result, one whose name is empty, so it tests a different
    // condition from "-".
    if (canteen != u"-")
        l.result = FoodLunchDTO::Result { std::nullopt, canteen, std::nullopt };
    return l;
}

// Leaves `members` empty, so an empty id list means a group with no other members.
GroupDTO group(const QStringList &memberIds)
{
    GroupDTO g;
    g.id = QStringLiteral("g-1");
    g.memberIds = memberIds;
    return g;
}

// The seven days stay at 0 h whatever `weekHours` is: `compute` reads the two fields separately,
// so a test that needs daily hours sets them itself.
PresenceStats statsWith(double weekHours, const QList<PresenceStats::FriendRank> &ranking)
{
    PresenceStats stats;
    stats.weekHours = weekHours;
    for (const char *label : { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" })
        stats.perWeekday.append({ QDateTime(), QString::fromLatin1(label), 0 });
    stats.friendRanking = ranking;
    return stats;
}

const std::optional<QString> kMe = QStringLiteral("me");

} // namespace

// Each test builds its inputs by hand, calls `GroupStats::compute` and checks one figure of the
// result; the helpers above fill in only what that figure depends on.
class TestGroupStats : public QObject
{
    Q_OBJECT
private slots:
    void nothingYet()
    {
        // The members have no entries in the statistics, which must give zeros and missing values,
        // while the seven labels still come through.
        const GroupStats stats = GroupStats::compute(group({ "a", "b" }), {}, statsWith(0, {}), kMe);
        QCOMPARE(stats.lunches, 0);
        QVERIFY(!stats.favouriteCanteen && !stats.usualBuilding);
        QVERIFY(stats.weekRanking.isEmpty());
        QCOMPARE(stats.week, QList<double>(7, 0.0));
        QCOMPARE(stats.dayLabels, QStringList({ "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" }));
    }

    void favouriteCanteen_data()
    {
        QTest::addColumn<QStringList>("canteens");
        QTest::addColumn<int>("lunches");
        QTest::addColumn<QString>("favourite"); // empty: none
        QTest::newRow("no result or no name counts only as a lunch")
            << QStringList { "-", "" } << 2 << QString();
        // This row and the next hold the same votes in a different order. The counts sit in a hash
        // without a fixed order, so the tie has to be settled by name and not by which canteen
        // came first.
        QTest::newRow("three each: the name that sorts first") << QStringList { "Polyterrasse", "Clausius",
            "Polyterrasse", "Clausius", "Clausius", "Polyterrasse" }
                                                               << 6 << "Clausius";
        QTest::newRow("same, other order") << QStringList { "Clausius", "Polyterrasse", "Polyterrasse",
            "Clausius", "Polyterrasse", "Clausius" }
                                           << 6 << "Clausius";
        // "Z" has two votes against one, so the count comes before the name, although "A" sorts
        // first.
        QTest::newRow("most often wins") << QStringList { "Z", "A", "Z" } << 3 << "Z";
    }

    void favouriteCanteen()
    {
        QFETCH(QStringList, canteens);
        QFETCH(int, lunches);
        QFETCH(QString, favourite);
        QList<FoodLunchDTO> list;
        for (const QString &canteen : canteens)
            list.append(lunch(canteen));
        const GroupStats stats = GroupStats::compute(group({}), list, statsWith(0, {}), kMe);
        QCOMPARE(stats.lunches, lunches);
        // The column holds a plain text, so its empty value is turned into a missing optional
        // before comparing.
        QCOMPARE(stats.favouriteCanteen, favourite.isEmpty() ? std::nullopt : std::optional(favourite));
    }

    void ranking_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<double>("myHours");
        QTest::addColumn<std::optional<QString>>("myId");
        QTest::addColumn<QStringList>("expected");
        const QStringList seven { "a", "b", "c", "d", "e", "f", "g" };
        // e and f both have 2 h and only one place is left after a, b, c and d; e takes it by id
        // although f is listed first in the statistics.
        QTest::newRow("seven ranked: five remain, the tie at fifth by id")
            << seven << 0.0 << kMe << QStringList { "a", "b", "c", "d", "e" };
        // 4.5 h lies between a with 5 and b with 4, which moves d to fifth place and e out.
        QTest::newRow("the user with hours ranks among them")
            << seven << 4.5 << kMe << QStringList { "a", "me", "b", "c", "d" };
        QTest::newRow("the user with 0 hours is not ranked")
            << QStringList { "a" } << 0.0 << kMe << QStringList { "a" };
        // "zz" has no hours in the statistics, and "x" has 4.8 h but is not in the group.
        QTest::newRow("members never seen and non-members are left out")
            << QStringList { "a", "zz" } << 0.0 << kMe << QStringList { "a" };
        // The stale friend entry of 4.4 h is dropped because "me" is taken out of the members; the
        // one entry left comes from the 1.5 week hours. g has 0 h and does not rank.
        QTest::newRow("the user listed as a member counts once, from the week hours")
            << QStringList { "me", "g" } << 1.5 << kMe << QStringList { "me" };
        // Without an id the 9 h belong to nobody who could be listed, and g has 0 h, so the
        // ranking is empty.
        QTest::newRow("signed out: no own entry")
            << QStringList { "g" } << 9.0 << std::optional<QString>() << QStringList {};
    }

    void ranking()
    {
        QFETCH(QStringList, members);
        QFETCH(double, myHours);
        QFETCH(std::optional<QString>, myId);
        QFETCH(QStringList, expected);
        // Friends' hours this week: e and f tie at 2, g was seen for 0 h, "me" appears as a
        // friend (a stale entry) and must not count; "x" is a friend outside the group.
        const PresenceStats stats = statsWith(myHours,
            { { "a", 5 }, { "x", 4.8 }, { "me", 4.4 }, { "b", 4 }, { "c", 3 }, { "d", 2.5 }, { "f", 2 },
                { "e", 2 }, { "g", 0 } });
        const GroupStats result = GroupStats::compute(group(members), {}, stats, myId);
        QStringList ids;
        // Only ids and their order are compared here; `membersFromTheMemberList` also checks the
        // hours of an entry.
        for (const GroupStats::Rank &rank : result.weekRanking)
            ids.append(rank.userId);
        QCOMPARE(ids, expected);
    }

    void membersFromTheMemberList()
    {
        // With no member ids the ids must come from the `members` records, or a would not be
        // ranked.
        GroupDTO g = group({});
        UserDTO a;
        a.id = QStringLiteral("a");
        g.members = { a };
        const GroupStats stats = GroupStats::compute(g, {}, statsWith(0, { { "a", 1 } }), kMe);
        QCOMPARE(stats.weekRanking, QList<GroupStats::Rank>({ { "a", 1 } }));
    }

    void weekAddsMembersOnly()
    {
        PresenceStats stats = statsWith(3, {});
        // The user's own hours run from 0 on Monday to 6 on Sunday, so a value added to the wrong
        // day would show.
        for (int i = 0; i < 7; ++i)
            stats.perWeekday[i].hours = i;
        stats.friendPerWeekday = { { "a", { 1, 1, 1, 1, 1, 1, 1, 99 } }, { "b", { 0.5, 0.5 } },
            { "x", { 50, 50, 50, 50, 50, 50, 50 } } };
        // Monday is 0 + 1 + 0.5 = 1.5 and Tuesday 1 + 1 + 0.5 = 2.5; from Wednesday on only a adds
        // 1, as the list of b has two days. The eighth value of a, 99, and all hours of the
        // non-member x must not appear.
        QCOMPARE(GroupStats::compute(group({ "a", "b" }), {}, stats, kMe).week,
            QList<double>({ 1.5, 2.5, 3, 4, 5, 6, 7 }));
        stats.perWeekday.removeLast(); // not seven days: the user's own hours are left out
        // Only the members remain: 1 + 0.5 on the first two days, then the 1 h of a.
        QCOMPARE(GroupStats::compute(group({ "a", "b" }), {}, stats, kMe).week,
            QList<double>({ 1.5, 1.5, 1, 1, 1, 1, 1 }));
    }

    void usualBuilding_data()
    {
        QTest::addColumn<double>("myHours");
        QTest::addColumn<QString>("expected");
        // HG gets two votes, from the user and a, against one each for ML and CAB.
        QTest::newRow("the user's vote and one member's beat single votes") << 2.0 << "HG";
        // HG, ML and CAB have one vote each, and CAB sorts first.
        QTest::newRow("the user with 0 hours casts no vote: ties by code") << 0.0 << "CAB";
    }

    void usualBuilding()
    {
        QFETCH(double, myHours);
        QFETCH(QString, expected);
        PresenceStats stats = statsWith(myHours, {});
        // The building stays set in both rows, so only the week hours decide whether the user's
        // vote counts. The ZZ of x must not count, as x is outside the group.
        stats.mostVisitedBuilding = QStringLiteral("HG");
        stats.friendTopBuilding = { { "a", "HG" }, { "b", "ML" }, { "c", "CAB" }, { "x", "ZZ" } };
        QCOMPARE(GroupStats::compute(group({ "a", "b", "c" }), {}, stats, kMe).usualBuilding, expected);
    }
};

// Runs the tests without a GUI application, which is enough because `compute` works on plain
// values.
QTEST_GUILESS_MAIN(TestGroupStats)
#include "tst_groupstats.moc"
