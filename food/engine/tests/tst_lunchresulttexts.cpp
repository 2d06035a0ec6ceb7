// SPDX-License-Identifier: MIT
// The result screen's texts: empty states, progress, the leading and decided-by lines, member
// statuses, liked counts, runner-up minutes and the top pick's badge.
#include "food/engine/lunchresulttexts.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {
using Text = std::optional<QString>;
// A typed empty value for the data rows: Qt Test matches the type of each streamed value with its
// column, and a bare std::nullopt is not a Text.
const Text none;
} // namespace

// Checks the text functions of the result screen as plain input and output, with no session or
// model behind them. Table-driven slots take their inputs from the matching _data slot and compare
// against a named column of the same row; the short cases compare directly. Much of the table is
// about what happens when a value is missing, zero or out of range.
class TestLunchResultTexts : public QObject
{
    Q_OBJECT
private slots:
    void empty_data()
    {
        QTest::addColumn<Text>("reason");
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("sleeps");
        QTest::newRow("no canteens") << Text("no_canteens_open") << true << "No canteens open today."
                                     << "moon.zzz.fill" << true;
        QTest::newRow("no feasible") << Text("no_feasible_canteen") << false
                                     << "No open canteen has a dish for everyone's food preferences."
                                     << "hourglass" << false;
        // A reason without a message of its own falls through to isFinal: true asks for another
        // swipe, false, as in the next row, says that the others are still swiping.
        QTest::newRow("decided, no yes")
            << Text("other") << true << "No dish got a yes. Swipe again with fewer filters?"
            << "hourglass" << false;
        QTest::newRow("waiting")
            << none << false << "Waiting for the others to finish swiping. The group favourite appears here."
            << "hourglass" << false;
    }
    void empty()
    {
        QFETCH(Text, reason);
        QFETCH(bool, isFinal);
        // QTEST compares with the named column of the current row, which is why the expected
        // values are not fetched above.
        QTEST(lunchEmptyMessage(reason, isFinal), "message");
        QTEST(lunchEmptySymbol(reason), "symbol");
        QTEST(lunchEmptySleeps(reason), "sleeps");
    }

    void progressPill()
    {
        QCOMPARE(lunchProgressPill(2, 3), (LunchPill { "2/3 finished", "tint", "hourglass" }));
        QCOMPARE(lunchProgressPill(3, 3), (LunchPill { "3/3 finished", "green", "checkmark" }));
        // With no members there is nothing to count, so there is no pill at all, although 0 of 0
        // would also pass as complete.
        QCOMPARE(lunchProgressPill(0, 0), std::nullopt);
    }

    void leadingLine()
    {
        // A missing dish becomes a dash and a missing canteen the word canteen, so the line keeps
        // its shape.
        QCOMPARE(lunchLeadingLine(none, none, 0, 3), "Leading now: – (canteen) · 0 of 3 have swiped");
        QCOMPARE(lunchLeadingLine(Text("Risotto"), Text("Mensa"), 2, 3),
            "Leading now: Risotto (Mensa) · 2 of 3 have swiped");
    }

    void decidedBy_data()
    {
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<Text>("decider");
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("members");
        QTest::addColumn<Text>("line");
        QTest::newRow("you") << true << Text("me") << true << 3LL
                             << Text("Decided by you before everyone finished.");
        QTest::newRow("a name") << true << Text("u2") << true << 3LL
                                << Text("Decided by Bea before everyone finished.");
        // When the decider's user record is not available, the line names the starter instead of
        // showing the raw id u9.
        QTest::newRow("unknown user")
            << true << Text("u9") << false << 2LL << Text("Decided by the starter before everyone finished.");
        // One member has nobody else to decide ahead of, so the line is left out even though the
        // round is final and has a decider.
        QTest::newRow("one member") << true << Text("me") << true << 1LL << none;
        QTest::newRow("not decided") << false << Text("me") << true << 3LL << none;
        QTest::newRow("no decider") << true << none << true << 3LL << none;
    }
    void decidedBy()
    {
        QFETCH(bool, isFinal);
        QFETCH(Text, decider);
        QFETCH(bool, known);
        QFETCH(qint64, members);
        // The user carries the decider's id and two different names, so the row for u2 proves that
        // the display name Bea is used and not the username bea.
        UserDTO user;
        user.id = decider.value_or(QString());
        user.username = QStringLiteral("bea");
        user.displayName = QStringLiteral("Bea");
        QTEST(lunchDecidedByLine(
                  isFinal, decider, Text("me"), known ? std::optional(user) : std::nullopt, members),
            "line");
    }

    void memberStatus_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("swiped"); // negative: none
        QTest::addColumn<int>("total"); // negative: none
        QTest::addColumn<QString>("status");
        // Done wins over the counts: 3 of 12 would otherwise read as still counting.
        QTest::newRow("done") << true << 3 << 12 << "Done";
        QTest::newRow("counting") << false << 7 << 12 << "7 / 12 swiped";
        // The swiped count is capped at the total: min(15, 12) gives 12 / 12.
        QTest::newRow("capped") << false << 15 << 12 << "12 / 12 swiped";
        QTest::newRow("no swipes known") << false << -1 << 12 << "0 / 12 swiped";
        // A total of 0 is treated like an unknown total, so no fraction over zero is shown.
        QTest::newRow("total 0") << false << 3 << 0 << "swiping…";
        QTest::newRow("no total") << false << 3 << -1 << "swiping…";
    }
    void memberStatus()
    {
        QFETCH(bool, done);
        QFETCH(int, swiped);
        QFETCH(int, total);
        // The columns hold plain ints, so a negative number stands for an absent value and is
        // turned into an empty optional here.
        const auto given = [](int n) { return n < 0 ? std::optional<int>() : std::optional<int>(n); };
        QTEST(lunchMemberStatus(done, given(swiped), given(total)), "status");
    }

    void counts()
    {
        QCOMPARE(lunchLikedCountText(3, 4, 0), "3/4 like it");
        QCOMPARE(lunchLikedCountText(3, 4, 1), "3/4 like it · ★ 1");
        // 20 s is a third of a minute and would round to 0; the result is raised to at least 1.
        QCOMPARE(lunchRunnerUpMinutes(20), "· 1 min");
        // 150 s is 2.5 minutes, and the half rounds up to 3.
        QCOMPARE(lunchRunnerUpMinutes(150), "· 3 min");
        QCOMPARE(lunchRunnerUpMinutes(std::numeric_limits<double>::quiet_NaN()), QString());
        QCOMPARE(lunchRunnerUpMinutes(std::numeric_limits<double>::infinity()), QString());
        // Finite but far beyond what an integer can hold: it must be refused before any
        // conversion, just like NaN and infinity.
        QCOMPARE(lunchRunnerUpMinutes(1e300), QString());
    }

    void badge_data()
    {
        QTest::addColumn<Text>("kind");
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("seal");
        QTest::newRow("compromise") << Text("compromise") << true << false << "Best compromise" << false;
        QTest::newRow("other kind") << Text("best") << false << false << "Top pick" << false;
        QTest::newRow("no kind") << none << false << false << "Top pick" << false;
        // With parchment on, the kind no longer matters: a compromise still reads No. 1 while
        // open, and the next row reads All agreed once final, without any kind.
        QTest::newRow("seal open") << Text("compromise") << false << true << "No. 1" << true;
        QTest::newRow("seal decided") << none << true << true << "All agreed" << true;
    }
    void badge()
    {
        QFETCH(Text, kind);
        QFETCH(bool, isFinal);
        QFETCH(bool, parchment);
        const LunchBadge badge = lunchBadge(kind, isFinal, parchment);
        QTEST(badge.text, "text");
        QTEST(badge.seal, "seal");
    }
};

QTEST_GUILESS_MAIN(TestLunchResultTexts)
#include "tst_lunchresulttexts.moc"
