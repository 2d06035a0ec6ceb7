// SPDX-License-Identifier: MIT
// The group page's statistics section: when it shows, its tiles, bars, streak and leaderboard.
#include "socials/rules/groupstatsview.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks what the group page's statistics section shows for given group numbers. Each test fills a
// GroupStats, adds one person's own week from here, and reads the tiles, bars, leaderboard and
// streak from the view that groupStatsView() returns. The own week has seven days from Monday with
// one hour each, so own hours are never zero and the group's hours alone explain whether bars
// appear. Only the streak length varies between calls.
PresenceStats myWeek(int streakDays)
{
    PresenceStats stats;
    static const char *labels[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    const QDateTime monday(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 7; ++i)
        stats.perWeekday.append({ monday.addDays(i), QString::fromLatin1(labels[i]), 1.0 });
    stats.streakDays = streakDays;
    return stats;
}

// Knows u-grace and nobody else. "You" must therefore come from comparing ids, and an id without a
// user falls back to "Member".
std::optional<UserDTO> statsUser(const QString &id)
{
    if (id != u"u-grace")
        return std::nullopt;
    UserDTO grace;
    grace.id = id;
    grace.username = QStringLiteral("grace");
    grace.displayName = QStringLiteral("Grace Hopper");
    return grace;
}

// Joins value and label so that one comparison covers the number, the wording and the order of the
// tiles.
QStringList tileTexts(const GroupStatsView &view)
{
    QStringList texts;
    for (const GroupStatsView::Tile &tile : view.tiles)
        texts.append(tile.value + u'|' + tile.label);
    return texts;
}

} // namespace

class TestGroupStatsView : public QObject
{
    Q_OBJECT
private slots:
    void section_data()
    {
        QTest::addColumn<int>("lunches");
        QTest::addColumn<QStringList>("ranked"); // user ids, most hours first
        QTest::addColumn<double>("groupHours"); // on Tuesday
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<bool>("bars");

        // With neither lunches nor a ranking the section is hidden, and the tiles are left out as
        // well.
        QTest::newRow("no lunches, nobody ranked")
            << 0 << QStringList {} << 0.0 << false << QStringList {} << false;
        // Lunches alone are enough to show the section; tiles without a value hold an en dash
        // instead of disappearing.
        QTest::newRow("lunches only") << 2 << QStringList {} << 0.0 << true
                                      << QStringList { "2|lunches together", "\u2013|favourite canteen",
                                             "\u2013|usual building", "\u2013|top member this week" }
                                      << false;
        QTest::newRow("one lunch") << 1 << QStringList {} << 0.0 << true
                                   << QStringList { "1|lunch together", "\u2013|favourite canteen",
                                          "\u2013|usual building", "\u2013|top member this week" }
                                   << false;
        QTest::newRow("ranked, no lunches: You on top")
            << 0 << QStringList { "u-me", "u-grace" } << 2.5 << true
            << QStringList { "0|lunches together", "\u2013|favourite canteen", "\u2013|usual building",
                   "You|top member this week" }
            << true;
        // The ranking alone shows the section, but with no group hours there are no bars.
        QTest::newRow("a stranger on top") << 0 << QStringList { "u-gone" } << 0.0 << true
                                           << QStringList { "0|lunches together", "\u2013|favourite canteen",
                                                  "\u2013|usual building", "Member|top member this week" }
                                           << false;
    }
    void section()
    {
        QFETCH(int, lunches);
        QFETCH(QStringList, ranked);
        QFETCH(double, groupHours);
        QFETCH(bool, shown);
        QFETCH(QStringList, tiles);
        QFETCH(bool, bars);
        GroupStats group;
        group.lunches = lunches;
        // All seven days must exist before index 1, Tuesday, is set.
        group.week = QList<double>(7, 0.0);
        group.week[1] = groupHours;
        // Counts down by one per id (10, 9, ...), so the first id in the row has the most hours.
        double hours = 10;
        for (const QString &id : ranked)
            group.weekRanking.append({ id, hours-- });
        const GroupStatsView view = groupStatsView(group, myWeek(0), QStringLiteral("u-me"), statsUser);
        QCOMPARE(view.shown, shown);
        QCOMPARE(tileTexts(view), tiles);
        QCOMPARE(!view.bars.isEmpty(), bars);
        // bars.at(1) is only valid when there are bars, and the check above has already made sure
        // that the view agrees with the row.
        if (bars) {
            QCOMPARE(view.bars.at(1).label, QStringLiteral("Tue"));
            QCOMPARE(view.bars.at(1).hours, groupHours);
        }
        // Each ranked id gets a row, including one without a known user.
        QCOMPARE(view.leaderboard.size(), ranked.size());
    }

    void leaderboardLabelsAndPlaces()
    {
        GroupStats group;
        // The hours are out of order on purpose: 0.25 stands before 1.0 and still gets place 2, so
        // places follow the given order and nothing is sorted again.
        group.weekRanking = { { QStringLiteral("u-me"), 3.5 }, { QStringLiteral("u-grace"), 0.25 },
            { QStringLiteral("u-gone"), 1.0 } };
        const GroupStatsView view = groupStatsView(group, myWeek(0), QStringLiteral("u-me"), statsUser);
        QCOMPARE(view.leaderboard.size(), 3);
        // 3.5 hours become "3 h 30 min", while 0.25 hours drop the hour part and read "15 min".
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(view.leaderboard.at(0), (GroupStatsView::LeaderRow { 1, "u-me", "You", "3 h 30 min" }));
        QCOMPARE(
            view.leaderboard.at(1), (GroupStatsView::LeaderRow { 2, "u-grace", "Grace Hopper", "15 min" }));
        QCOMPARE(view.leaderboard.at(2).label, QStringLiteral("Member"));
    }

    void streakRowFromOneDay()
    {
        GroupStats group;
        // One lunch keeps the section shown, so the streak is read from a filled view.
        group.lunches = 1;
        QCOMPARE(groupStatsView(group, myWeek(0), std::nullopt, statsUser).streakDays, 0);
        // The own id is left unset here, and the streak still comes through from the own week.
        const GroupStatsView view = groupStatsView(group, myWeek(1), std::nullopt, statsUser);
        QCOMPARE(view.streakDays, 1);
        QCOMPARE(view.streakWeek.size(), 7);
        QCOMPARE(streakLine(1), QStringLiteral("1-day streak"));
    }
};

// The view is plain data, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestGroupStatsView)
#include "tst_groupstatsview.moc"
