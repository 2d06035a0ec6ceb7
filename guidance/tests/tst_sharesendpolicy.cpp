// SPDX-License-Identifier: MIT
#include "guidance/sharecadence.h"
#include "guidance/sharefix.h"
#include "guidance/sharesendpolicy.h"
#include "guidance/tests/sharetestutil.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;
using Mode = ShareSendPolicy::Mode;

namespace {

/// A sample the policy sees between the send at t = 0 and the asked fix: when, and how far
/// north of the sent fix.
struct SendSample
{
    // Seconds since the send; samples are fed in list order, before the ask.
    double t = 0;
    double northM = 0;
};

/// What the policy is asked after sending the base fix at t = 0.
struct Ask
{
    double t = 0;
    double northM = 0;
    // Level and building must equal those of the fix shareFix() returns. Otherwise the rows that
    // leave them out would count as a level change, and "fg still 29.9 s" would send.
    std::optional<QString> level = QStringLiteral("QHV.HG.1");
    std::optional<QString> building = QStringLiteral("HG");
};

} // namespace

// QtTest runs each private slot as a test and pairs a slot with the table of the same name plus
// _data, so the two must be renamed together. Times are plain numbers passed in, so a row for 300
// s takes no real time.
class TstShareSendPolicy : public QObject
{
    Q_OBJECT

private slots:
    void distance_data()
    {
        QTest::addColumn<ShareFix>("a");
        QTest::addColumn<ShareFix>("b");
        QTest::addColumn<double>("metres");
        // Longitude comes first, then latitude, level and building.
        const ShareFix a { 11.0, 48.0, {}, {} };
        QTest::newRow("0.001 deg of latitude") << a << ShareFix { 11.0, 48.001, {}, {} } << 111.195;
        QTest::newRow("0.001 deg of longitude on the equator")
            << ShareFix { 11.0, 0, {}, {} } << ShareFix { 11.001, 0, {}, {} } << 111.195;
        // At 60 degrees a degree of longitude is half as long.
        QTest::newRow("0.002 deg of longitude at 60 N")
            << ShareFix { 11.0, 60, {}, {} } << ShareFix { 11.002, 60, {}, {} } << 111.195;
        QTest::newRow("level and building play no part")
            << a << ShareFix { 11.0, 48.001, QStringLiteral("X.1"), QStringLiteral("X") } << 111.195;
    }

    void distance()
    {
        QFETCH(ShareFix, a);
        QFETCH(ShareFix, b);
        QFETCH(double, metres);
        const double got = ShareFix::distanceM(a, b);
        QVERIFY2(std::abs(got - metres) <= 0.001, qPrintable(QString::number(got, 'f', 6)));
        // QCOMPARE on doubles allows a tiny relative difference, so symmetry is checked to
        // rounding, not bit for bit.
        QCOMPARE(ShareFix::distanceM(b, a), got);
    }

    void equality()
    {
        const ShareFix a = shareFix();
        QCOMPARE(a, shareFix());
        QVERIFY(a != shareFix(std::nullopt));
        QVERIFY(a != shareFix(QStringLiteral("QHV.HG.1"), QString()));
        // Two absent values compare equal, so a fix without level and building equals another like
        // it.
        QCOMPARE(shareFix(std::nullopt, std::nullopt), shareFix(std::nullopt, std::nullopt));
    }

    void firstAnswerIsYes_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("foreground") << Mode::Foreground;
        QTest::newRow("background") << Mode::Background;
    }

    void firstAnswerIsYes()
    {
        QFETCH(Mode, mode);
        ShareSendPolicy policy;
        QVERIFY(policy.shouldSend(shareFix(), 100, mode));
        // The asks are 0.1 s apart, well inside the minimum gap of either mode (0.4 s and 20 s),
        // so a second yes shows that only didSend() starts the gap.
        QVERIFY(policy.shouldSend(shareFix(), 100.1, mode)); // nothing recorded as sent yet
        QVERIFY(!policy.lastSent());
    }

    // The base fix is sent at t = 0, the samples follow, then the policy is asked once.
    void decisions_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QList<SendSample>>("samples");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<bool>("send");
        const auto fg = Mode::Foreground;
        const auto bg = Mode::Background;
        const QList<SendSample> none;
        // A step of 0.6 m at 2 s: moving until 12 s.
        const QList<SendSample> stepAt2 { { 2, 0.6 } };

        QTest::newRow("fg same place 0.3 s") << fg << none << Ask { 0.3 } << false;
        QTest::newRow("fg still 29.9 s") << fg << none << Ask { 29.9 } << false;
        QTest::newRow("fg still 30 s") << fg << none << Ask { 30 } << true;
        // The ask stays at 0.6 m so that it adds no second step. The 5 s count from the send at 0,
        // not from the step at 2 s.
        QTest::newRow("fg moving 4.9 s") << fg << stepAt2 << Ask { 4.9, 0.6 } << false;
        QTest::newRow("fg moving 5 s") << fg << stepAt2 << Ask { 5, 0.6 } << true;
        // Still not moving, so the 30 s interval applies and 5 s is too early.
        QTest::newRow("fg step of exactly 0.5 m is no movement")
            << fg << QList<SendSample> { { 2, 0.5 } } << Ask { 5, 0.5 } << false;
        QTest::newRow("fg quiet exactly 10 s counts as still") << fg << stepAt2 << Ask { 12, 0.6 } << false;
        // The last step is 12 - 2.1 = 9.9 s old, so the 5 s interval applies and has long passed.
        QTest::newRow("fg quiet 9.9 s counts as moving")
            << fg << QList<SendSample> { { 2.1, 0.6 } } << Ask { 12, 0.6 } << true;
        QTest::newRow("fg moved exactly 3 m") << fg << none << Ask { 1, 3 } << false;
        QTest::newRow("fg moved 3.01 m") << fg << none << Ask { 1, 3.01 } << true;
        // The minimum gap of 0.4 s outranks distance, and level changes too, as the next row
        // shows.
        QTest::newRow("fg 3.01 m inside the gap") << fg << none << Ask { 0.39, 3.01 } << false;
        QTest::newRow("fg level change at 0.2 s")
            << fg << none << Ask { 0.2, 0, QStringLiteral("QHV.HG.2") } << false;
        QTest::newRow("fg level change at 0.4 s")
            << fg << none << Ask { 0.4, 0, QStringLiteral("QHV.HG.2") } << true;
        // Going from a known level to none counts as a change, just like a new level.
        QTest::newRow("fg level lost") << fg << none << Ask { 1, 0, std::nullopt } << true;
        QTest::newRow("fg building lost")
            << fg << none << Ask { 1, 0, QStringLiteral("QHV.HG.1"), std::nullopt } << true;
        // In the background the gap is 20 s, and even a change of building has to wait for it.
        QTest::newRow("bg 19.9 s across buildings")
            << bg << none << Ask { 19.9, 0, QStringLiteral("QHV.NW.0"), QStringLiteral("NW") } << false;
        QTest::newRow("bg 20 s across buildings")
            << bg << none << Ask { 20, 0, QStringLiteral("QHV.NW.0"), QStringLiteral("NW") } << true;
        QTest::newRow("bg 20 s moved 10.01 m") << bg << none << Ask { 20, 10.01 } << true;
        QTest::newRow("bg 20 s moved exactly 10 m") << bg << none << Ask { 20, 10 } << false;
        // The foreground would send here, being past both 3 m and 30 s. The background ignores
        // movement and waits for more than 10 m, a level or building change, or 300 s.
        QTest::newRow("bg moving 30 s, 5 m") << bg << stepAt2 << Ask { 30, 5 } << false;
        QTest::newRow("bg 299.9 s") << bg << none << Ask { 299.9 } << false;
        QTest::newRow("bg 300 s") << bg << none << Ask { 300 } << true;
    }

    void decisions()
    {
        QFETCH(Mode, mode);
        QFETCH(QList<SendSample>, samples);
        QFETCH(Ask, ask);
        QFETCH(bool, send);
        const ShareFix base = shareFix();
        ShareSendPolicy policy;
        QVERIFY(policy.shouldSend(base, 0, mode));
        policy.didSend(base, 0);
        // Asking also feeds the movement tracking, so the answers are dropped but the calls
        // matter. No didSend() follows, so intervals still run from t = 0.
        for (const SendSample &s : samples)
            (void)policy.shouldSend(northOf(base, s.northM), s.t, mode);
        ShareFix fix = northOf(base, ask.northM);
        // Plain == is deliberate: QCOMPARE would accept a distance a hair above 3 m as 3 m, and
        // the "exactly" rows would then test the wrong side of the limit.
        QVERIFY(ShareFix::distanceM(base, fix) == ask.northM); // boundaries are met exactly
        fix.levelId = ask.level;
        fix.building = ask.building;
        QCOMPARE(policy.shouldSend(fix, ask.t, mode), send);
        QCOMPARE(policy.lastSent(), (ShareSendPolicy::Sent { base, 0 })); // asking never records a send
    }

    void resetKeepsMovement()
    {
        const ShareFix base = shareFix();
        ShareSendPolicy policy;
        QVERIFY(policy.shouldSend(base, 0, Mode::Foreground));
        policy.didSend(base, 0);
        QVERIFY(!policy.shouldSend(northOf(base, 0.6), 2, Mode::Foreground)); // a step: moving
        policy.reset();
        QVERIFY(!policy.lastSent());
        // Only 3 s after the first send, far below the background gap of 20 s: with the last send
        // forgotten, the next ask counts as a first one.
        QVERIFY(policy.shouldSend(northOf(base, 0.6), 3, Mode::Background));
        policy.didSend(northOf(base, 0.6), 3);
        // Still moving (the step at 2 s was kept): 5 s suffice, not 30.
        QVERIFY(!policy.shouldSend(northOf(base, 0.6), 7.9, Mode::Foreground));
        // 8 - 3 = 5 s since the send, and the step at 2 s is 6 s old, under the 10 s that would
        // make it still.
        QVERIFY(policy.shouldSend(northOf(base, 0.6), 8, Mode::Foreground));
    }

    void burstDone_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("scans");
        QTest::addColumn<std::optional<double>>("spread");
        QTest::addColumn<bool>("done");
        // Reaching 12 s ends a burst on its own, even with nothing scanned. The other rows stay at
        // 11.9 s so that scans and spread alone decide: at least 4 scans and a known spread of at
        // most 8 m.
        QTest::newRow("12 s, no scans") << 12.0 << 0 << std::optional<double>() << true;
        QTest::newRow("4 scans at 8 m") << 11.9 << 4 << std::optional<double>(8) << true;
        QTest::newRow("3 scans at 1 m") << 11.9 << 3 << std::optional<double>(1) << false;
        QTest::newRow("10 scans, no spread") << 11.9 << 10 << std::optional<double>() << false;
        QTest::newRow("4 scans at 8.1 m") << 11.9 << 4 << std::optional<double>(8.1) << false;
    }

    void burstDone()
    {
        QFETCH(double, elapsed);
        QFETCH(int, scans);
        QFETCH(std::optional<double>, spread);
        QFETCH(bool, done);
        QCOMPARE(ShareCadence::burstDone(elapsed, scans, spread), done);
    }

    void cadence()
    {
        QCOMPARE(ShareCadence::interval(true), 30.0);
        QCOMPARE(ShareCadence::interval(false), 180.0);
        // The interval is the pause between bursts, not the whole period: 10 / (10 + 30) = 0.25,
        // and below 20 / (20 + 180) = 0.1.
        QCOMPARE(ShareCadence::dutyCycle(true, 10), 0.25);
        QCOMPARE(ShareCadence::dutyCycle(false, 20), 0.1);
    }
};

// No application object is created, as nothing here needs an event loop. The .moc include has to
// stay because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TstShareSendPolicy)
#include "tst_sharesendpolicy.moc"
