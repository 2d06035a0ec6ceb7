// SPDX-License-Identifier: MIT
// The friends' positions: which fixes are taken, how markers glide and when friends go.
#include "sharing/service/friends/friendboard.h"

#include <QtTest>

using namespace qvn;

namespace {

// Drives a FriendBoard by hand through accept(), glideStep(), pruneStale() and remove(), and reads
// the outcome from its locations, its display and hasGlides(). Each test has its own board and
// passes in the time, so glides run without timers or waiting. Stamps and clock times are offsets
// from this instant. Distances are set through latitude alone, with the longitude fixed, so a
// row's offset converts straight to metres.
const QDateTime kBoardT0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
/// 0.00005° of latitude is about 5.6 m: a walk, over 4 s.
constexpr double kLat0 = 52.5;

// `stampSeconds` is the fix's own time, which decides whether it is taken; the time it is received
// goes to accept() separately.
FriendLocation fix(const char *userId, qint64 stampSeconds, double dLat = 0, const char *building = "HB")
{
    FriendLocation location;
    location.userId = QString::fromLatin1(userId);
    location.lon = 13.4;
    location.lat = kLat0 + dLat;
    location.building = QString::fromLatin1(building);
    location.timestamp = kBoardT0.addSecs(stampSeconds);
    return location;
}

} // namespace

class TestFriendBoard : public QObject
{
    Q_OBJECT
private slots:
    void newerWinsEqualReplaces_data()
    {
        QTest::addColumn<qint64>("secondStamp");
        QTest::addColumn<bool>("taken");
        QTest::newRow("later") << qint64(5) << true;
        QTest::newRow("equal time replaces") << qint64(0) << true;
        QTest::newRow("older refused") << qint64(-1) << false;
    }
    void newerWinsEqualReplaces()
    {
        QFETCH(qint64, secondStamp);
        QFETCH(bool, taken);
        FriendBoard board;
        QVERIFY(board.accept(fix("u-f", 0), kBoardT0));
        // 0.0001° is about 11 m, near enough for a glide, so a taken fix shows in both the
        // position and hasGlides().
        const FriendLocation second = fix("u-f", secondStamp, 0.0001);
        QCOMPARE(board.accept(second, kBoardT0.addSecs(5)), taken);
        QCOMPARE(board.locations().value("u-f").lat, taken ? second.lat : kLat0);
        // The first fix had nothing to glide from, so after a refused second fix there is still no
        // glide.
        QCOMPARE(board.hasGlides(), taken);
    }

    void markerGlidesToTheNewFix()
    {
        FriendBoard board;
        board.accept(fix("u-f", 0), kBoardT0);
        const FriendLocation next = fix("u-f", 4, 0.00005);
        board.accept(next, kBoardT0.addSecs(4));
        // The marker starts where it was drawn, carrying the rest of the new fix.
        QCOMPARE(board.display().value("u-f").lat, kLat0);
        QCOMPARE(board.display().value("u-f").timestamp, next.timestamp);
        // One second after the second fix was received the glide is under way, so the marker lies
        // strictly between the two.
        QVERIFY(board.glideStep(kBoardT0.addMSecs(5000)));
        const double midway = board.display().value("u-f").lat;
        QVERIFY(midway > kLat0 && midway < next.lat);
        QVERIFY(board.glideStep(kBoardT0.addSecs(10))); // past the glide's end
        // The whole location is compared: a finished glide must land exactly on the fix, not
        // merely close to it.
        QCOMPARE(board.display().value("u-f"), next);
        QVERIFY(!board.hasGlides());
        // With no glide left the display stays as it is, and the step reports no change.
        QVERIFY(!board.glideStep(kBoardT0.addSecs(11)));
    }

    void farOrOtherBuildingJumps_data()
    {
        QTest::addColumn<double>("dLat");
        QTest::addColumn<QString>("building");
        // 0.002° is about 222 m, past the 150 m within which markers glide.
        QTest::newRow("more than 150 m") << 0.002 << "HB";
        // About 11 m would glide within one building, so the other building alone causes the jump.
        QTest::newRow("another building") << 0.0001 << "MA";
    }
    void farOrOtherBuildingJumps()
    {
        QFETCH(double, dLat);
        QFETCH(QString, building);
        FriendBoard board;
        board.accept(fix("u-f", 0), kBoardT0);
        // The pointer into the temporary Latin-1 bytes lasts until this statement ends, and fix()
        // copies the text before that.
        const FriendLocation next = fix("u-f", 4, dLat, building.toLatin1().constData());
        board.accept(next, kBoardT0.addSecs(4));
        QCOMPARE(board.display().value("u-f"), next);
        QVERIFY(!board.hasGlides());
    }

    void staleAfter900Seconds_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("900 s: kept") << qint64(900'000) << true;
        QTest::newRow("900.001 s: dropped") << qint64(900'001) << false;
    }
    void staleAfter900Seconds()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, kept);
        FriendBoard board;
        board.accept(fix("u-f", 0), kBoardT0);
        // Stamped 60 s later, this friend is 840.001 s old in the second row and must outlast the
        // first one.
        board.accept(fix("u-g", 60), kBoardT0.addSecs(60));
        QCOMPARE(board.pruneStale(kBoardT0.addMSecs(ageMs)), kept ? QStringList {} : QStringList { "u-f" });
        QCOMPARE(board.display().contains("u-f"), kept);
        QVERIFY(board.locations().contains("u-g"));
    }

    void removedFriendTakesAnOlderFixAgain()
    {
        FriendBoard board;
        board.accept(fix("u-f", 100), kBoardT0.addSecs(100));
        QVERIFY(board.remove("u-f"));
        QVERIFY(board.display().isEmpty());
        // A stamp of 50 s would be refused while the fix of 100 s was held; removal forgets that
        // fix and with it the order.
        QVERIFY(board.accept(fix("u-f", 50), kBoardT0.addSecs(101)));
        QVERIFY(!board.hasGlides()); // a first fix again: nothing shown to glide from
    }

    void removalMidGlideLeavesNoMarker()
    {
        FriendBoard board;
        board.accept(fix("u-f", 0), kBoardT0);
        board.accept(fix("u-f", 4, 0.00005), kBoardT0.addSecs(4));
        QVERIFY(board.hasGlides());
        board.remove("u-f");
        // One 0.16 s pass after the glide began; a glide that outlived the removal could put the
        // marker back here.
        board.glideStep(kBoardT0.addMSecs(4160));
        QVERIFY(!board.display().contains("u-f"));
        QVERIFY(!board.hasGlides());
    }
};

QTEST_GUILESS_MAIN(TestFriendBoard)
#include "tst_friendboard.moc"
