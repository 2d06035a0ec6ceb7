// SPDX-License-Identifier: MIT
// Floor coverage answers and tour feedback verdicts.
#include "contribute/records/floorcoveragelevel.h"
#include "contribute/records/tests/cjsonfixture.h"
#include "contribute/records/tourfeedbackverdict.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

// Checks how floor coverage answers and tour feedback verdicts are read from JSON, above all when
// fields are missing, of the wrong type or out of range. Both tables flatten the parsed record
// into one text separated by bars, so a row shows each checked field and its default together. The
// coverage answer as a whole is tested directly, because what matters there is which list entries
// survive.
class TestFloorCoverage : public QObject
{
    Q_OBJECT
private slots:
    void level_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // id|name|pct|openM|transitions, or "-"
        // A level without a usable id is refused outright; a name alone does not save it.
        QTest::newRow("no id") << QByteArray(R"({"name": "x"})") << "-";
        QTest::newRow("null id") << QByteArray(R"({"level_id": null})") << "-";
        QTest::newRow("bool id") << QByteArray(R"({"level_id": true})") << "-";
        QTest::newRow("empty") << QByteArray("{}") << "-";
        QTest::newRow("not an object") << QByteArray(R"(["c.HG.1"])") << "-";
        // A numeric id becomes text, the missing name falls back to the id, and the missing
        // numbers become 0.
        QTest::newRow("number id") << QByteArray(R"({"level_id": 3})") << "3|3|0|0|";
        // The percentage may arrive as text, and its fraction is cut off: "57.9" gives 57, not 58.
        QTest::newRow("pct text") << QByteArray(
            R"({"level_id": "a", "name": "A", "pct": "57.9", "open_m": 130})")
                                  << "a|A|57|130|";
        QTest::newRow("pct number") << QByteArray(R"({"level_id": "a", "pct": 57.9})") << "a|a|57|0|";
        // The leading blank makes the text unreadable as a number, so the value becomes 0 while
        // the level is kept.
        QTest::newRow("pct blank") << QByteArray(R"({"level_id": "a", "pct": " 57"})") << "a|a|0|0|";
        // Values above 100 are passed on unclamped, so whoever displays them has to expect that.
        QTest::newRow("pct 140") << QByteArray(R"({"level_id": "a", "pct": 140})") << "a|a|140|0|";
        // Numbers beyond the integer range become 0 in either direction; they are not pinned to
        // the nearest limit.
        QTest::newRow("pct huge") << QByteArray(R"({"level_id": "a", "pct": 1e40, "open_m": -1e40})")
                                  << "a|a|0|0|";
        // Numbers are turned into text, so 2 gives "2" and 2.5 stays "2.5"; null and true are
        // dropped without losing their neighbours.
        QTest::newRow("transitions") << QByteArray(
            R"({"level_id": "a", "transitions_to": ["b", 2, 2.5, null, true]})")
                                     << "a|a|0|0|b,2,2.5";
    }
    void level()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto level = FloorCoverageLevel::fromJson(parsedFixture(json));
        const QString shown = level ? QStringLiteral("%1|%2|%3|%4|%5")
                                          .arg(level->id, level->name)
                                          .arg(level->pct)
                                          .arg(level->openM)
                                          .arg(level->transitionsTo.join(u','))
                                    : QStringLiteral("-");
        QCOMPARE(shown, expected);
    }

    void answer()
    {
        const auto empty = FloorCoverage::fromJson(parsedFixture(R"({"levels": [], "auto_level": null})"));
        QVERIFY(empty.levels.empty());
        QVERIFY(!empty.autoLevel);
        // One entry of three has an id. The number and the empty object are skipped, and the rest
        // of the answer still loads.
        const auto some = FloorCoverage::fromJson(
            parsedFixture(R"({"levels": [{"level_id": "a"}, 4, {}], "auto_level": 2})"));
        QCOMPARE(some.levels.size(), size_t(1));
        QCOMPARE(some.autoLevel, QStringLiteral("2"));
        QVERIFY(FloorCoverage::fromJson(parsedFixture(R"({"levels": {"level_id": "a"}})")).levels.empty());
        // A default CJSON, which is no object with levels, also yields an empty list instead of a
        // failure.
        QVERIFY(FloorCoverage::fromJson(CJSON()).levels.empty());
    }

    void verdict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // status|reply|mission id|new
        // While the verdict is still thinking, a reply that came along is ignored.
        QTest::newRow("thinking") << QByteArray(R"({"status": "thinking", "reply": "x"})") << "thinking|||";
        // A missing or unreadable status counts as thinking, not as done.
        QTest::newRow("no status") << QByteArray(R"({"reply": "x"})") << "thinking|||";
        QTest::newRow("bool status") << QByteArray(R"({"status": true})") << "thinking|||";
        QTest::newRow("empty") << QByteArray("{}") << "thinking|||";
        QTest::newRow("not an object") << QByteArray(R"(["done"])") << "thinking|||";
        // A finished verdict without a reply gets a stock one, so the reply is not empty.
        QTest::newRow("done") << QByteArray(R"({"status": "done"})") << "done|Thanks, noted.||";
        // A status other than "thinking" or "failed" ends up as done, as the number 2 does here
        // and "ok" does below.
        QTest::newRow("number status") << QByteArray(R"({"status": 2, "reply": 5})") << "done|5||";
        QTest::newRow("failed") << QByteArray(R"({"status": "failed", "reply": "No"})") << "failed|No||";
        QTest::newRow("corrected") << QByteArray(R"({"status": "ok", "mission": {"id": "m2",
            "checkpoints": [{"x": 0, "y": 0}]}})")
                                   << "done|Thanks, noted.|m2|";
        // It is the presence of new_mission_id that marks the mission as new; its value 3 need not
        // match the mission's id "m3".
        QTest::newRow("new") << QByteArray(R"({"status": "ok", "new_mission_id": 3, "mission": {"id": "m3",
            "checkpoints": [{"x": 0, "y": 0}]}})")
                             << "done|Thanks, noted.|m3|new";
        // A mission without checkpoints is dropped, but the verdict itself stays done.
        QTest::newRow("bad mission") << QByteArray(R"({"status": "ok", "mission": {"id": "m3"}})")
                                     << "done|Thanks, noted.||";
    }
    void verdict()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto verdict = TourFeedbackVerdict::fromJson(parsedFixture(json));
        const char *status = verdict.status == TourFeedbackVerdict::Status::thinking ? "thinking"
            : verdict.status == TourFeedbackVerdict::Status::failed                  ? "failed"
                                                                                     : "done";
        const QString shown = QLatin1StringView(status) + u'|' + verdict.reply + u'|'
            + (verdict.mission ? verdict.mission->id : QString()) + u'|'
            + (verdict.newMission ? QStringLiteral("new") : QString());
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TestFloorCoverage)
#include "tst_floorcoverage.moc"
