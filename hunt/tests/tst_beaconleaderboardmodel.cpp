// SPDX-License-Identifier: MIT
// The leaderboard's model on a scripted server and a manual clock: rank cells, names, the
// user's row and the rules card as tables; the first load's placeholders, a failure keeping
// the rows, the period in the request, and a slow answer overtaken by a newer load.
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "hunt/beaconleaderboardmodel.h"
#include "platform/clock/manualclock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// The rank is fixed at 1 and the counts keep their defaults, so the name tests vary just the
// alias, the username and the "me" flag.
BeaconLeaderRowDTO row(std::optional<QString> alias, std::optional<QString> username, bool me)
{
    BeaconLeaderRowDTO r;
    r.rank = 1;
    r.alias = std::move(alias);
    r.username = std::move(username);
    r.isMe = me;
    return r;
}

// The alias is pasted into the JSON unescaped, so callers must pass text without quotes or
// backslashes. It doubles as a marker that tells which answer the model applied.
QByteArray board(const QString &alias)
{
    return QStringLiteral(R"({"items":[{"rank":1,"alias":"%1","points":12,"placements":2}]})")
        .arg(alias)
        .toUtf8();
}

// The clock comes first because the API is given its address, and the API precedes the model that
// is built from it. Destruction runs the other way, so the model goes before both.
struct LeaderboardRig
{
    ManualClock clock { 1000 };
    std::shared_ptr<test::RecordingContributeAPI> api = std::make_shared<test::RecordingContributeAPI>();
    BeaconLeaderboardModel model { api };
    // Delayed answers run on this clock: with delayS set, they arrive when a test advances it,
    // with no real waiting.
    LeaderboardRig() { api->clock = &clock; }

    [[nodiscard]] QString firstName() const
    {
        // An empty string stands for "no rows", so a comparison fails plainly instead of reading
        // the first element of an empty list.
        return model.rows().isEmpty() ? QString() : model.rows().first().toMap().value("name").toString();
    }
};

} // namespace

class TestBeaconLeaderboardModel : public QObject
{
    Q_OBJECT
private slots:
    void rankCells_data()
    {
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<QString>("text");
        // Ranks on the podium become medal emoji; the rows for 1 and 3 pin both ends of that
        // range.
        QTest::newRow("1") << qint64(1) << "\U0001F947";
        QTest::newRow("3") << qint64(3) << "\U0001F949";
        QTest::newRow("4") << qint64(4) << "4";
        // Zero and negative ranks from the server must fall through to plain digits and not index
        // into the medals.
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("-2") << qint64(-2) << "-2";
    }
    void rankCells()
    {
        QFETCH(qint64, rank);
        QTEST(leaderRankText(rank), "text");
    }

    void names()
    {
        // The alias wins over the username when both are present, and the user's own row gets the
        // "(you)" suffix. The username is the next choice, and "Someone" the last.
        QCOMPARE(leaderName(row("fox", "u-fox", true)), QString("fox (you)"));
        QCOMPARE(leaderName(row(std::nullopt, "ann", false)), QString("ann"));
        QCOMPARE(leaderName(row(std::nullopt, std::nullopt, false)), QString("Someone"));
        // Markup in an alias stays text for a plain-text label.
        QCOMPARE(leaderName(row("<b>x</b>", std::nullopt, false)), QString("<b>x</b>"));
        QCOMPARE(leaderStats(row("fox", std::nullopt, false)),
            QString("0 placed \u00b7 0 confirmed \u00b7 0 first heard"));
    }

    void me_data()
    {
        QTest::addColumn<BeaconLeaderMeDTO>("me");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("today");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("barValue");
        // Without a rank the cell is a dash, and without today's points and a cap there is neither
        // text nor bar.
        QTest::newRow("no rank") << BeaconLeaderMeDTO { std::nullopt, 5, std::nullopt, std::nullopt }
                                 << "\u2013"
                                 << "" << false << 0.0;
        // The text keeps the true count, but the bar stops at the cap: 12 of 10 gives a bar value
        // of 10.
        QTest::newRow("12 of 10") << BeaconLeaderMeDTO { 3, 40, 12, 10 } << "#3"
                                  << "12 of 10 today" << true << 10.0;
        // A cap of 0 leaves the bar no range to fill, so it is hidden with value 0, though the
        // text still appears.
        QTest::newRow("cap 0") << BeaconLeaderMeDTO { 3, 40, 2, 0 } << "#3"
                               << "2 of 0 today" << false << 0.0;
    }
    void me()
    {
        QFETCH(BeaconLeaderMeDTO, me);
        const QVariantMap map = leaderMe(me);
        QTEST(map.value("rank").toString(), "rank");
        QTEST(map.value("today").toString(), "today");
        QTEST(map.value("bar").toBool(), "bar");
        QTEST(map.value("barValue").toDouble(), "barValue");
        // With no data about the user the map is empty, which differs from the filled map of a
        // user without a rank.
        QVERIFY(leaderMe(std::nullopt).isEmpty());
    }

    void rules()
    {
        // Rules the server leaves out fall back to defaults: only the placement value is set here,
        // so "+7" appears between the default +1, +10 and +20.
        BeaconRulesDTO onlyPlacement;
        onlyPlacement.placement = 7;
        QStringList points;
        for (const QVariant &rule : leaderRules(onlyPlacement))
            points.append(rule.toMap().value("points").toString());
        QCOMPARE(points, QStringList({ "+1", "+7", "+10", "+20" }));
        // A missing daily cap gives no text at all, rather than a limit of zero.
        QVERIFY(leaderCapText(onlyPlacement).isEmpty());
        onlyPlacement.dailyCap = 50;
        QVERIFY(leaderCapText(onlyPlacement).startsWith("Max 50 points per day."));
        QVERIFY(leaderRules(std::nullopt).isEmpty());
    }

    void firstLoadThenAFailureKeepsTheRows()
    {
        LeaderboardRig rig;
        rig.api->delayS = 1;
        // Three loads use these in turn: rows, a 500 whose detail is the bare word "down", and a
        // 503 whose detail is a full sentence.
        rig.api->queue = { { board("fox"), 200 }, { R"({"detail":"down"})", 500 },
            { R"({"detail":"The board is being rebuilt, try again soon."})", 503 } };
        // Before the first load the board is neither loading nor known to be empty, so it shows
        // neither state.
        QVERIFY(!rig.model.showPlaceholders() && !rig.model.showEmpty());
        rig.model.reload();
        QVERIFY(rig.model.loading());
        QVERIFY(rig.model.showPlaceholders());
        rig.clock.advance(1);
        QCOMPARE(rig.firstName(), QString("fox"));
        QVERIFY(!rig.model.loading() && !rig.model.showPlaceholders());
        // The period is "week" unless setPeriod() changes it.
        QVERIFY(rig.api->sent.last().path.endsWith("period=week"));

        rig.model.reload();
        QVERIFY(!rig.model.showPlaceholders()); // rows are there, so no placeholders
        rig.clock.advance(1);
        // The detail "down" is no help to a user, so the general message is shown in its place.
        QCOMPARE(rig.model.error(), QString("The leaderboard couldn't be loaded."));
        QCOMPARE(rig.firstName(), QString("fox"));
        QVERIFY(!rig.model.loading());
        rig.model.reload(); // a refusal that explains itself in a sentence says so
        rig.clock.advance(1);
        QCOMPARE(rig.model.error(), QString("The board is being rebuilt, try again soon."));
    }

    void anOvertakenLoadChangesNothing()
    {
        LeaderboardRig rig;
        // The week's answer is slow; "All time" is asked meanwhile and answers first.
        rig.api->queue = { { board("all-time"), 200 }, { board("this-week"), 200 } };
        // The delay is taken when a request is sent: the week's answer is due at 5 s, the later
        // one at 1 s. The queue lists answers in the order they arrive, which is why "all-time"
        // stands first although it was asked second.
        rig.api->delayS = 5;
        rig.model.reload();
        rig.api->delayS = 1;
        // Changing the period starts a load by itself, with no call to reload().
        rig.model.setPeriod("all");
        QVERIFY(rig.api->sent.last().path.endsWith("period=all"));
        rig.clock.advance(1);
        QCOMPARE(rig.firstName(), QString("all-time"));
        QVERIFY(!rig.model.loading());

        // The spies start after the winning answer was applied, so whatever they catch can only
        // come from the late one.
        QSignalSpy content(&rig.model, &BeaconLeaderboardModel::contentChanged);
        QSignalSpy loading(&rig.model, &BeaconLeaderboardModel::loadingChanged);
        // This passes the 5 s mark at which the week's answer is due. Applying it would turn the
        // first name into "this-week".
        rig.clock.advance(5);
        QCOMPARE(rig.api->sent.size(), 2);
        QCOMPARE(rig.firstName(), QString("all-time"));
        QVERIFY(content.isEmpty());
        QVERIFY(loading.isEmpty());
    }

    void emptyBoardAndHostileRows()
    {
        LeaderboardRig rig;
        QByteArray many = R"({"items":[)";
        // Ranks run from -1 to 498 and each alias is 1000 characters long, so one answer covers
        // odd ranks, long names and a large row count.
        for (int i = 0; i < 500; ++i)
            many += QStringLiteral(R"(%1{"rank":%2,"alias":"%3","points":1})")
                        .arg(i ? "," : "")
                        .arg(i - 1)
                        .arg(QString(1000, u'w'))
                        .toUtf8();
        many += "]}";
        rig.api->queue = { { R"({"items":[]})", 200 }, { many, 200 } };
        rig.model.reload();
        // No delay is set, so the answer is applied before reload() returns and the clock needn't
        // move.
        QVERIFY(rig.model.showEmpty());
        rig.model.reload();
        // The model keeps all 500 rows. The first has rank -1, shown as digits and without a
        // medal.
        QCOMPARE(rig.model.rows().size(), 500);
        QCOMPARE(rig.model.rows().first().toMap().value("rank").toString(), QString("-1"));
        QVERIFY(!rig.model.rows().first().toMap().value("medal").toBool());
        QVERIFY(!rig.model.showEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBeaconLeaderboardModel)
#include "tst_beaconleaderboardmodel.moc"
