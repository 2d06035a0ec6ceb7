// SPDX-License-Identifier: MIT
#include "platform/appstate/manualapplicationstate.h"
#include "platform/frameticker/manualframeticker.h"
#include "venue/location/smoothedposition.h"

#include <QTest>

using namespace qvn;

namespace {

// Drives a SmoothedPosition with a hand-fired frame ticker and checks when it animates, when it
// jumps and when the ticker stops. The tests feed in fixes or bearings, then look at the ticker,
// the frames received through onFrame and the value on display. Fixes lie at latitude 50 with a
// longitude and time chosen by the caller, so a test moves the position by longitude alone. Frame
// times are passed to fire by hand, so no test waits for a real clock.
NavMe meAt(double lon, double t, QString level = QStringLiteral("AB.1"))
{
    NavMe me;
    me.coordinate = { lon, 50.0 };
    me.accuracyM = 4;
    me.levelId = level;
    me.fixTime = t;
    return me;
}

constexpr double tenMetresLon = 10.0 / (111320.0 * 0.6427876); // at 50° north

} // namespace

class TestSmoothedPosition : public QObject
{
    Q_OBJECT
private slots:
    void animatesThenStopsTicking()
    {
        ManualFrameTicker ticker;
        SmoothedPosition sp(ticker, nullptr);
        QList<SmoothedPosition::Frame> frames;
        sp.onFrame = [&](const SmoothedPosition::Frame &f) { frames << f; };
        QVERIFY(sp.update(meAt(8.0, 100))); // first fix jumps
        QVERIFY(!ticker.isRunning());
        QVERIFY(frames.isEmpty());
        QVERIFY(!sp.update(meAt(8.0, 100))); // same fix: nothing
        QVERIFY(sp.update(meAt(8.0 + tenMetresLon, 101)));
        QVERIFY(ticker.isRunning());
        double t = 0;
        int ticks = 0;
        // Each tick starts where the last one ended. The loop ends when fire returns false; the
        // cap of 2000 ticks, about 33 s of frame time, keeps an animation that does not settle
        // from hanging the test.
        while (ticker.fire(t, t + 1.0 / 60) && ticks < 2000) {
            t += 1.0 / 60;
            ++ticks;
        }
        QVERIFY(ticks > 10);
        QVERIFY(ticks < 2000); // settles and stops: no idle ticks
        // QCOMPARE allows doubles only a tiny relative difference, so the last frame must land on
        // the target, not just near it.
        QCOMPARE(frames.last().coordinate.lon, 8.0 + tenMetresLon);
        QCOMPARE(ticker.starts(), 1);
    }

    void snapConditions_data()
    {
        QTest::addColumn<int>("condition"); // 0 reduce motion, 1 invisible, 2 background
        QTest::newRow("reduce motion") << 0;
        QTest::newRow("invisible") << 1;
        QTest::newRow("background") << 2;
    }
    void snapConditions()
    {
        QFETCH(int, condition);
        ManualFrameTicker ticker;
        ManualApplicationState app;
        SmoothedPosition sp(ticker, &app);
        int frames = 0;
        sp.onFrame = [&](const SmoothedPosition::Frame &) { ++frames; };
        // Goes in before the condition is set: a first fix jumps anyway, so only the second can
        // show the snap.
        sp.update(meAt(8.0, 100));
        if (condition == 0)
            sp.setReduceMotion(true);
        else if (condition == 1)
            sp.isVisible = [] { return false; };
        else
            app.enterBackground();
        QVERIFY(sp.update(meAt(8.0 + tenMetresLon, 101)));
        QVERIFY(!ticker.isRunning());
        // A snap is told to the caller by the true result of update, not by a frame.
        QCOMPARE(frames, 0);
        QCOMPARE(sp.smoother().display()->coord.lon, 8.0 + tenMetresLon);
    }

    void backgroundStopsAndForegroundEmitsOneFrame()
    {
        ManualFrameTicker ticker;
        ManualApplicationState app;
        SmoothedPosition sp(ticker, &app);
        QList<SmoothedPosition::Frame> frames;
        sp.onFrame = [&](const SmoothedPosition::Frame &f) { frames << f; };
        sp.update(meAt(8.0, 100));
        sp.update(meAt(8.0 + tenMetresLon, 101));
        QVERIFY(ticker.isRunning());
        app.enterBackground();
        QVERIFY(!ticker.isRunning());
        app.enterForeground();
        // No tick was fired, so this frame comes from the application state changes and already
        // holds the end position.
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().coordinate.lon, 8.0 + tenMetresLon);
        QVERIFY(!ticker.isRunning());
    }

    void bearing()
    {
        ManualFrameTicker ticker;
        SmoothedPosition sp(ticker, nullptr);
        sp.setBearing(-90, false);
        QCOMPARE(sp.bearing().target, std::optional<double>(270));
        QCOMPARE(sp.bearing().value, std::optional<double>(270)); // no value yet: jumps
        sp.setBearing(725, false);
        // 725 − 2 · 360 = 5: targets are brought into one turn, just as −90 became 270.
        QCOMPARE(sp.bearing().target, std::optional<double>(5));
        QVERIFY(ticker.isRunning());
        sp.setBearing(5, true); // same target with snap: jumps
        QCOMPARE(sp.bearing().value, std::optional<double>(5));
        sp.setBearing(std::nullopt, false);
        QVERIFY(!sp.bearing().target);
        QVERIFY(!sp.bearing().value);
    }

    void firstTickDtAndClamp()
    {
        ManualFrameTicker ticker;
        SmoothedPosition sp(ticker, nullptr);
        sp.setBearing(0, false);
        // The first bearing jumped to 0, so this one starts the spring from a known value.
        sp.setBearing(90, false);
        // First tick: targetTimestamp − timestamp; a 2 s gap later steps by at most 0.25 s.
        AngleSpring reference(SmoothedPosition::omega);
        reference.setTarget(0, true);
        reference.setTarget(90, false);
        ticker.fire(10.0, 10.0625);
        reference.step(0.0625);
        QCOMPARE(sp.bearing().value, reference.value);
        ticker.fire(10.0625, 12.0625);
        reference.step(0.25);
        QCOMPARE(sp.bearing().value, reference.value);
    }
};

QTEST_GUILESS_MAIN(TestSmoothedPosition)
#include "tst_smoothedposition.moc"
