// SPDX-License-Identifier: MIT
// The group page's texts: today's lunch, who is already there, a past lunch's votes and
// result, and the past lunches' rows.
#include "socials/rules/groupdetailrules.h"

#include <QtTest>

using namespace qvn;

namespace {

// Runs the group page's rules on small hand-built lunches and compares the texts, ids and rows
// they return with literals. Each _data slot fills a table, and Qt Test runs the slot of the same
// name once per row. Optional results pass through value_or, so an empty string in a table stands
// for no text at all. The canteen name is built from the lunch id, so an expected name can be read
// off the id, and no state passes between tests.
FoodLunchDTO lunch(const QString &id, const QStringList &yes = {}, const QStringList &members = {},
    const std::optional<QString> &kind = std::nullopt)
{
    FoodLunchDTO lunch;
    lunch.id = id;
    lunch.yesUserIds = yes;
    lunch.memberIds = members;
    FoodLunchDTO::Result result;
    result.canteenName = QStringLiteral("Canteen ") + id;
    result.kind = kind;
    // The result is set even when there is no kind, so a test of a lunch without a result has to
    // clear it.
    lunch.result = result;
    return lunch;
}

// Knows ids that begin with u and no others. That makes "ghost" a voter whose id counts in the
// votes but who has no user to show.
std::optional<UserDTO> knownUser(const QString &id)
{
    if (!id.startsWith(u'u'))
        return std::nullopt;
    UserDTO user;
    user.id = id;
    user.username = id;
    return user;
}

} // namespace

class TestGroupDetailRules : public QObject
{
    Q_OBJECT
private slots:
    void todayLunchIsTheFirstDatedToday()
    {
        FoodLunchDTO undated = lunch(QStringLiteral("a"));
        FoodLunchDTO yesterday = lunch(QStringLiteral("b"));
        yesterday.date = QStringLiteral("2026-12-14");
        FoodLunchDTO first = lunch(QStringLiteral("c"));
        first.date = QStringLiteral("2026-12-15");
        FoodLunchDTO second = lunch(QStringLiteral("d"));
        second.date = QStringLiteral("2026-12-15");
        // The undated and the older lunch stand first, so taking the head of the list would fail.
        // c and d share the day, and the one earlier in the list wins.
        const QList<FoodLunchDTO> lunches { undated, yesterday, first, second };
        QCOMPARE(todayLunchId(lunches, QStringLiteral("2026-12-15")), QStringLiteral("c"));
        QCOMPARE(todayLunchId(lunches, QStringLiteral("2026-12-16")), std::nullopt);
        QCOMPARE(todayLunchId({}, QStringLiteral("2026-12-15")), std::nullopt);
    }

    void namesNearSentence_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("nobody") << QStringList {} << "";
        // "You" takes "are" even when alone, while a single other name takes "is".
        QTest::newRow("You alone") << QStringList { "You" } << "You are already there";
        QTest::newRow("one other") << QStringList { "Ann" } << "Ann is already there";
        QTest::newRow("two") << QStringList { "You", "Ann" } << "You and Ann are already there";
        QTest::newRow("three") << QStringList { "Ann", "Ben", "Cy" } << "Ann, Ben and Cy are already there";
    }
    void namesNearSentence()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, sentence);
        // The qvn:: is needed: inside the class, the slot of the same name hides the free
        // function.
        QCOMPARE(qvn::namesNearSentence(names), sentence);
    }

    void voteText_data()
    {
        QTest::addColumn<QStringList>("yes");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("groupMembers");
        QTest::addColumn<QString>("text"); // empty: none
        // The lunch's own two members win over the group's four.
        QTest::newRow("the lunch's members")
            << QStringList { "u1" } << QStringList { "u1", "u2" } << 4 << "1 of 2 said yes to this canteen";
        // Votes are counted by id, so "ghost" is one of the 3 although no user is known for it.
        QTest::newRow("no member ids: the group's four") << QStringList { "u1", "u2",
            "ghost" } << QStringList {} << 4 << "3 of 4 said yes to this canteen";
        // With a total of 0 the "of" part goes, so the text does not read "2 of 0".
        QTest::newRow("no members anywhere, yes ids")
            << QStringList { "u1", "ghost" } << QStringList {} << 0 << "2 said yes to this canteen";
        QTest::newRow("nothing to count") << QStringList {} << QStringList {} << 0 << "";
        QTest::newRow("nobody said yes")
            << QStringList {} << QStringList { "u1" } << 0 << "0 of 1 said yes to this canteen";
    }
    void voteText()
    {
        QFETCH(QStringList, yes);
        QFETCH(QStringList, members);
        QFETCH(int, groupMembers);
        QFETCH(QString, text);
        QCOMPARE(
            lunchVoteText(lunch(QStringLiteral("l"), yes, members), groupMembers).value_or(QString()), text);
    }

    void resultLabel_data()
    {
        QTest::addColumn<QString>("kind"); // "-": none
        QTest::addColumn<QString>("label"); // empty: no pill
        QTest::newRow("match") << "match"
                               << "Match";
        QTest::newRow("compromise") << "compromise"
                                    << "Compromise";
        // Kinds are matched with their case, and one that is not recognised gives no pill rather
        // than its raw word.
        QTest::newRow("Match with a capital") << "Match"
                                              << "";
        QTest::newRow("unanimous") << "unanimous"
                                   << "";
        QTest::newRow("no kind") << "-"
                                 << "";
    }
    void resultLabel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        // A QString column cannot hold "no value", so "-" is turned into an empty optional here.
        const auto given = kind == u"-" ? std::nullopt : std::optional(kind);
        QCOMPARE(lunchResultLabel(lunch(QStringLiteral("l"), {}, {}, given)).value_or(QString()), label);
        FoodLunchDTO noResult = lunch(QStringLiteral("l"));
        noResult.result.reset();
        QCOMPARE(lunchResultLabel(noResult), std::nullopt);
    }

    void pastLunchesShowFiveRows()
    {
        QList<FoodLunchDTO> decided;
        // Seven lunches exceed the five rows, and six yes ids exceed the four voters shown. With
        // no member ids, the vote text falls back to the group count of 3 passed below.
        for (int i = 0; i < 7; ++i)
            decided.append(lunch(QString::number(i), { "u1", "ghost", "u2", "u3", "u4", "u5" }, {}, "match"));
        const auto day = [](const FoodLunchDTO &l) { return std::optional(QStringLiteral("day ") + l.id); };
        const QList<PastLunchRow> rows = pastLunchRows(decided, 3, knownUser, day);
        QCOMPARE(rows.size(), 5);
        QVERIFY(!rows.first().dividerAbove);
        // sliced(1) needs at least one row; the size check above has already left the test if
        // there are none.
        for (const PastLunchRow &row : rows.sliced(1))
            QVERIFY(row.dividerAbove);
        const PastLunchRow &first = rows.first();
        QCOMPARE(first.canteenName, QStringLiteral("Canteen 0"));
        QCOMPARE(first.dayLabel, QStringLiteral("day 0"));
        QStringList voters;
        for (const UserDTO &user : first.yesVoters)
            voters.append(user.id);
        // "ghost" is dropped before the limit of four applies, so u4 still gets in and u5 is the
        // one cut off.
        QCOMPARE(voters, (QStringList { "u1", "u2", "u3", "u4" }));
        // The text counts all six ids, "ghost" included, and does not cap them at the total.
        QCOMPARE(first.voteText, QStringLiteral("6 of 3 said yes to this canteen"));
        QCOMPARE(first.resultLabel, QStringLiteral("Match"));
        QCOMPARE(pastLunchRows(decided.first(2), 3, knownUser, day).size(), 2);
    }
};

// Starts the tests with a core application and no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGroupDetailRules)
#include "tst_groupdetailrules.moc"
