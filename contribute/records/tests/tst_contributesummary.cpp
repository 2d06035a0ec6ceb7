// SPDX-License-Identifier: MIT
// Walk summary headlines and leaderboard rows.
#include "contribute/records/contributemission.h"
#include "contribute/records/contributesummary.h"
#include "contribute/records/leaderboardentry.h"
#include "contribute/records/tests/cjsonfixture.h"
#include "core/bracketingtranslator.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Checks that server answers become the right headline after a walk and the right leaderboard
// rows, and that the user-facing texts pass through the translator. The headline and leaderboard
// data functions pair raw JSON with the expected text, and the test function of the same name
// parses that JSON and compares. This helper flattens a whole leaderboard into one string, so
// order, count and fields are compared at once. The translator test differs: its data function
// builds the texts itself while a translator is installed.
QString rows(const QByteArray &json)
{
    QStringList lines;
    for (const LeaderboardEntry &row : LeaderboardEntry::list(parsedFixture(json))) {
        // Absent optional values show as "-", which keeps a missing count apart from a count of 0.
        lines.append(
            QStringLiteral("%1 %2 %3 %4")
                .arg(row.identity(), row.missions ? QString::number(*row.missions) : QStringLiteral("-"),
                    row.coverageM ? QString::number(*row.coverageM) : QStringLiteral("-"),
                    row.isMe ? QStringLiteral("me") : QStringLiteral("-"))
                .trimmed());
    }
    // An empty list joins to the empty string, which is what the "entries object" row expects.
    return lines.join(u'|');
}

} // namespace

class TestContributeSummary : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot named with _data first, then runs the slot without that suffix once for
    // each row it added.
    void headline_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("great") << QByteArray(R"({"summary": {"usable_pct": 0.87, "new_m": 42.4}})")
                               << "Great walk: 87 % usable, 42 m of new corridor.";
        QTest::newRow("top level alike") << QByteArray(R"({"usable_pct": 0.87, "new_m": 42.4})")
                                         << "Great walk: 87 % usable, 42 m of new corridor.";
        // The count covers all three reasons, but only the first two are named.
        QTest::newRow("three rejected")
            << QByteArray(R"({"usable_pct": 0.87, "new_m": 42.4,
            "rejected": ["a", "b", "c"]})")
            << "Great walk: 87 % usable, 42 m of new corridor. 3 stretches skipped: a; b.";
        QTest::newRow("fraction half") << QByteArray(R"({"usable_pct": 0.5})") << "Good walk: 50 % usable.";
        QTest::newRow("percent half") << QByteArray(R"({"usable": 50})") << "Good walk: 50 % usable.";
        // The shown number and the grade are pinned separately: 79.5 is displayed as 80 % yet
        // still earns "Good".
        QTest::newRow("79.5 rounds up, stays good")
            << QByteArray(R"({"usable_pct": 0.795})") << "Good walk: 80 % usable.";
        // Exactly 1 is read as a fraction, so it means 100 %, not 1 %.
        QTest::newRow("one is all") << QByteArray(R"({"usable_pct": 1})") << "Great walk: 100 % usable.";
        // Above 1 the value is taken as a percentage already, so 1.5 rounds to 2 instead of
        // becoming 150.
        QTest::newRow("1.5 is a percentage") << QByteArray(R"({"usable_pct": 1.5})") << "Thanks: 2 % usable.";
        QTest::newRow("labelled only") << QByteArray(R"({"labelled_m": 12.6})") << "13 m labelled.";
        // Zero new metres do not count as a corridor part, so the labelled metres take its place;
        // with 3 new metres, in the next row, the labelled ones are dropped.
        QTest::newRow("new zero, labelled") << QByteArray(R"({"new_m": 0, "labelled_m": 5, "usable": 90})")
                                            << "Great walk: 90 % usable, 5 m labelled.";
        QTest::newRow("new wins") << QByteArray(R"({"new_m": 3, "labelled_m": 5})") << "3 m of new corridor.";
        QTest::newRow("message only") << QByteArray(R"({"message": "Queued"})") << "Queued";
        QTest::newRow("nothing") << QByteArray("{}") << "Thanks! Your walk is being processed.";
        QTest::newRow("one reason") << QByteArray(R"({"warnings": [{"reason": "dark"}]})")
                                    << "1 stretch skipped: dark.";
        // The last reason's own full stop merges with the one that ends the sentence, so there is
        // no double stop.
        QTest::newRow("a reason with its own stop")
            << QByteArray(R"({"rejected": ["no stop was confirmed", "too dark."]})")
            << "2 stretches skipped: no stop was confirmed; too dark.";
        // With no usable share or new metres, the message replaces everything else, including the
        // skipped stretches.
        QTest::newRow("message beats labelled")
            << QByteArray(R"({"message": "M", "labelled_m": 5, "rejected": ["x"]})") << "M";
        QTest::newRow("top-level message") << QByteArray(R"({"summary": {}, "message": "Top"})") << "Top";
        // Two of five entries count. The number 4 is turned into text, while a boolean reason
        // drops its entry even though a usable "text" stands beside it.
        QTest::newRow("rejected shapes") << QByteArray(R"({"rejected": [{"reason": "t"}, {"text": 4},
            {"reason": true, "text": "no"}, ["n"], null]})")
                                         << "2 stretches skipped: t; 4.";
        // Not finite or beyond the 64-bit range: the part is left out.
        QTest::newRow("huge usable") << QByteArray(R"({"usable": 1e300, "new_m": 4})")
                                     << "4 m of new corridor.";
        QTest::newRow("huge new") << QByteArray(R"({"usable": 90, "new_m": 1e300})")
                                  << "Great walk: 90 % usable.";
    }
    void headline()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        QCOMPARE(ContributeSummary::fromJson(parsedFixture(answer)).headline(), expected);
    }

    // The texts must be built here, between installing and removing the translator, because they
    // are looked up at the moment they are made. The test function only compares the stored
    // strings.
    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("translated");
        BracketingTranslator translator("ContributeRecords");
        QCoreApplication::installTranslator(&translator);
        const auto headline = [](const QByteArray &json) {
            return ContributeSummary::fromJson(parsedFixture(json)).headline();
        };
        QTest::newRow("grade and corridor") << headline(R"({"usable_pct": 0.87, "new_m": 42.4})")
                                            << "[Great walk: 87 % usable, 42 m of new corridor.]";
        QTest::newRow("labelled") << headline(R"({"labelled_m": 12.6})") << "[13 m labelled.]";
        // Two pairs of brackets show that the grade and the skipped part are translated as
        // separate sentences and then joined.
        QTest::newRow("skipped") << headline(R"({"usable": 30, "rejected": ["a", "b", "c"]})")
                                 << "[Thanks: 30 % usable.] [3 stretches skipped: a; b.]";
        QTest::newRow("nothing") << headline("{}") << "[Thanks! Your walk is being processed.]";
        MissionFloorChange change;
        change.kind = QStringLiteral("lift");
        change.toName = QStringLiteral("2");
        change.up = false;
        // The nested brackets show that the floor phrase is translated on its own and then
        // inserted into the instruction.
        QTest::newRow("floor change") << change.instruction() << "[Take the lift down to [floor 2]]";
        const auto walk
            = ContributeMission::fromJson(parsedFixture(R"({"id": "m", "checkpoints": [{"x": 0, "y": 0}]})"));
        // If the mission fails to parse, an empty string makes this row fail instead of
        // dereferencing an empty optional. The checkpoint has no label in the JSON, so its index 0
        // supplies one.
        QTest::newRow("checkpoint") << (walk ? walk->checkpoints.at(0).label : QString()) << "[Checkpoint 0]";
        // Removed so that the tests that run later see the plain texts again.
        QCoreApplication::removeTranslator(&translator);
    }
    void textsAskTheTranslator()
    {
        QFETCH(QString, shown);
        QTEST(shown, "translated");
    }

    // The fields are set directly because JSON has no notation for NaN or infinity. Both parts are
    // left out, and the message takes over.
    void nonFiniteValues()
    {
        ContributeSummary summary;
        summary.usablePct = NAN;
        summary.newM = INFINITY;
        summary.message = QStringLiteral("M");
        QCOMPARE(summary.headline(), QStringLiteral("M"));
    }

    void leaderboard_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        // Ada has no rank and gets her position, 1; Bo's rank arrives as text and is read as 7.
        const QByteArray entries = R"([{"name": "Ada", "missions": 3}, {"name": "Bo", "rank": "7"}])";
        QTest::newRow("top") << QByteArray(R"({"top": )" + entries + "}") << "1-Ada 3 - -|7-Bo - - -";
        QTest::newRow("items") << QByteArray(R"({"items": )" + entries + "}") << "1-Ada 3 - -|7-Bo - - -";
        QTest::newRow("bare") << entries << "1-Ada 3 - -|7-Bo - - -";
        // An "entries" key that is not a list ends the search with no rows. Had "top" been tried
        // next, its empty object would have shown as "1-Someone".
        QTest::newRow("entries object") << QByteArray(R"({"entries": {"name": "x"}, "top": [{}]})") << "";
        // A null name falls through to the username, a number becomes text and a list gives
        // "Someone". Entries that are not objects still take up a row and a position.
        QTest::newRow("names") << QByteArray(R"([{"name": null, "username": "cy"}, {"display_name": 12},
            {"name": ["x"]}, "text", 5])")
                               << "1-cy - - -|2-12 - - -|3-Someone - - -|4-Someone - - -|5-Someone - - -";
        // Unreadable rank text falls back to the position, and 9.7 is cut to 9, not rounded.
        QTest::newRow("rank text") << QByteArray(R"([{"rank": "x"}, {"rank": 9.7}])")
                                   << "1-Someone - - -|9-Someone - - -";
        // A null passes the search on to the next key, here "walks", where 4.9 is cut to 4.
        QTest::newRow("missions") << QByteArray(R"([{"missions": "many"}, {"missions": null, "walks": 4.9},
            {"missions_completed": "2"}])")
                                  << "1-Someone - - -|2-Someone 4 - -|3-Someone 2 - -";
        QTest::newRow("metres") << QByteArray(
            R"([{"metres_all": null, "coverage_m": "12.5"}, {"meters": true}])")
                                << "1-Someone - 12.5 -|2-Someone - - -";
        // A null "is_me" defers to "me", where the number 1 counts as true; the text "yes" does
        // not.
        QTest::newRow("me") << QByteArray(R"([{"is_me": null, "me": 1}, {"is_me": "yes"}, {"is_me": true}])")
                            << "1-Someone - - me|2-Someone - - -|3-Someone - - me";
        // Values too large for an integer are treated as absent: the rank falls back to position 1
        // and the missions show "-".
        QTest::newRow("huge rank") << QByteArray(R"([{"rank": 1e30, "missions": -1e30}])")
                                   << "1-Someone - - -";
    }
    void leaderboard()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        QCOMPARE(rows(answer), expected);
    }
};

// A QCoreApplication is enough, since the translator is installed on it and no window is opened.
QTEST_GUILESS_MAIN(TestContributeSummary)
#include "tst_contributesummary.moc"
