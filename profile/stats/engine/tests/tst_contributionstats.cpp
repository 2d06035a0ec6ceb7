// SPDX-License-Identifier: MIT
// The contribution figures from the walks and leaderboard answers, and the metres text.
#include "profile/stats/engine/contributionstats.h"

#include <QtTest>

using namespace qvn;

// Feeds raw JSON bytes through the same path as real answers: readWalks and readLeaderboard decode
// them, build combines the results, and the figures are compared with each row. Failed answers and
// the metres text have their own tests. Each _data method fills the table for the test of the same
// name, which Qt Test runs once per row.
class TestContributionStats : public QObject
{
    Q_OBJECT
private slots:
    void build_data()
    {
        QTest::addColumn<QByteArray>("walks");
        QTest::addColumn<QByteArray>("leaderboard");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("metres");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("rank"); // 0: none
        const QByteArray board = R"({"items": [], "me": {"rank": 4, "points": 35}})";
        // Only the first two walks count, giving 120.5 + 10 = 130.5. The others have a status that
        // is failed, missing or not a text, so their 999 metres must not show up.
        QTest::newRow("status filter")
            << QByteArray(R"([{"status": "processed", "summary": {"beacons_heard": 3, "labelled_m": 120.5}},
                 {"status": "recording", "summary": {"beacons_heard": 1, "labelled_m": 10}},
                 {"status": "failed", "summary": {"beacons_heard": 5, "labelled_m": 999}},
                 {"summary": {"beacons_heard": 5, "labelled_m": 999}},
                 {"status": 1}])")
            << board << 2 << 130.5 << qint64(35) << qint64(4);
        // All eight walks are processed and count, yet only the one with 0.5 beacons adds metres,
        // its 7. The rest each break one condition: no beacons, a quoted number, negative metres,
        // or a summary that is missing or not an object.
        QTest::newRow("beacons gate and odd fields")
            << QByteArray(R"([{"status": "processed", "summary": {"beacons_heard": 0, "labelled_m": 50}},
                 {"status": "processed", "summary": {"labelled_m": 50}},
                 {"status": "processed", "summary": {"beacons_heard": "3", "labelled_m": 50}},
                 {"status": "processed", "summary": {"beacons_heard": 0.5, "labelled_m": 7}},
                 {"status": "processed", "summary": {"beacons_heard": 2, "labelled_m": "50"}},
                 {"status": "processed", "summary": {"beacons_heard": 2, "labelled_m": -50}},
                 {"status": "processed", "summary": [1, 2]},
                 {"status": "processed"}])")
            << QByteArray(R"({"items": []})") << 8 << 7.0 << qint64(0) << qint64(0);
        // Each walk is cut to 1e9 by itself and the sum is cut again, so two of them still give
        // 1e9. Adding the raw figures would overflow to infinity.
        QTest::newRow("huge metres are capped") << QByteArray(
            R"([{"status": "processed", "summary": {"beacons_heard": 1e300, "labelled_m": 1.7e308}},
                 {"status": "processed", "summary": {"beacons_heard": 1, "labelled_m": 1.7e308}}])")
                                                << board << 2 << 1e9 << qint64(35) << qint64(4);
        // The JSON is valid, so readWalks gives an empty list and not nullopt; the leaderboard
        // figures are unaffected.
        QTest::newRow("an object instead of an array")
            << QByteArray(R"({"status": "processed"})") << board << 0 << 0.0 << qint64(35) << qint64(4);
        // The first element alone would count as a walk, but the stray 3 discards the whole list.
        QTest::newRow("a mixed array counts as empty")
            << QByteArray(R"([{"status": "processed"}, 3])") << board << 0 << 0.0 << qint64(35) << qint64(4);
        // Points of -4 become 0 and place 0 becomes none, which the rank column also writes as 0.
        QTest::newRow("negative points and place")
            << QByteArray("[]") << QByteArray(R"({"items": [], "me": {"rank": 0, "points": -4}})") << 0 << 0.0
            << qint64(0) << qint64(0);
    }
    void build()
    {
        QFETCH(QByteArray, walks);
        QFETCH(QByteArray, leaderboard);
        QFETCH(int, count);
        QFETCH(double, metres);
        QFETCH(qint64, points);
        QFETCH(qint64, rank);
        const auto items = ContributionStats::readWalks(walks);
        // Stops the row here on a failed decode, as the optional is dereferenced below.
        QVERIFY(items);
        const auto board = ContributionStats::readLeaderboard(leaderboard);
        QVERIFY(board);
        const ContributionStats stats = ContributionStats::build(*items, board->me);
        QCOMPARE(stats.walks, count);
        QCOMPARE(stats.usableMetres, metres);
        QCOMPARE(stats.beaconPoints, points);
        // Turns the table's 0 back into an empty optional, so a rank of 0 in the result would
        // fail.
        QCOMPARE(stats.beaconRank, rank > 0 ? std::optional(rank) : std::nullopt);
    }

    // Bytes that are not JSON must give nullopt, unlike the empty list for JSON of the wrong
    // shape. Without either answer, build returns the default figures.
    void failedAnswers()
    {
        QVERIFY(!ContributionStats::readWalks("not json"));
        QVERIFY(!ContributionStats::readLeaderboard(R"({"me": {"rank": 1}})")); // no "items"
        QCOMPARE(ContributionStats::build({}, std::nullopt), ContributionStats {});
    }

    void metres_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        QTest::newRow("999.4") << 999.4 << "999 m";
        // Still below 1000 when the unit is chosen, then rounded up, hence four digits in metres.
        QTest::newRow("999.5") << 999.5 << "1000 m";
        QTest::newRow("1000") << 1000.0 << "1.0 km";
        QTest::newRow("12345") << 12345.0 << "12.3 km";
        QTest::newRow("not a number") << qQNaN() << "0 m";
        QTest::newRow("negative") << -3.0 << "0 m";
        // Capped to 1e9 metres, which is 1000000.0 km.
        QTest::newRow("huge") << 1e300 << "1000000.0 km";
    }
    void metres()
    {
        QFETCH(double, metres);
        QFETCH(QString, text);
        QCOMPARE(formatMetres(metres), text);
    }
};

// These tests need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestContributionStats)
#include "tst_contributionstats.moc"
