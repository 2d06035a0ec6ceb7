// SPDX-License-Identifier: MIT
// The splash's timing on virtual time (ManualClock, frames fired by hand every 1/64 s) and the
// values of single frames.
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/frameticker/manualframeticker.h"
#include "shell/launch/splashtimeline.h"
#include "ui/kitfeedback.h"

#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

constexpr double kFrame = 1.0 / 64;

// One splash on virtual time, its finish requests noted with the clock's time.
struct Run
{
    ManualClock clock;
    ManualFrameTicker ticker;
    std::unique_ptr<SplashTimeline> timeline = std::make_unique<SplashTimeline>(clock, ticker);
    QList<double> finishes;
    QList<double> frameLevels;

    Run()
    {
        QObject::connect(
            timeline.get(), &SplashTimeline::finishRequested, [this] { finishes.append(clock.now()); });
    }

    // Frames every 1/64 s up to `until`, none strictly inside (pauseFrom, pauseTo); `ready`
    // goes true at the first step at or after `readyAfter` (never when negative).
    void play(double until, double readyAfter = -1, double pauseFrom = -1, double pauseTo = -1)
    {
        for (double t = clock.now(); t <= until + 1e-9; t += kFrame) {
            clock.advanceTo(t);
            if (readyAfter >= 0 && t >= readyAfter - 1e-9 && timeline)
                timeline->setReady(true);
            if (!(t > pauseFrom && t < pauseTo) && ticker.fire(t, t + kFrame) && timeline)
                frameLevels.append(timeline->frame().level);
        }
    }
};

} // namespace

class TestSplashTimeline : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        feedback.clear();
        KitFeedback::install(&feedback);
    }
    void cleanup() { KitFeedback::install(nullptr); }

    void timing_data()
    {
        QTest::addColumn<double>("readyAfter");
        QTest::addColumn<double>("pauseFrom");
        QTest::addColumn<double>("pauseTo");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("readyAt");
        QTest::addColumn<double>("finish");
        // The minimum display, then 0.3 s to the haptic and 0.2 s more.
        QTest::newRow("ready at once") << 0.0 << -1.0 << -1.0 << 0.0 << 0.35 << 0.85;
        QTest::newRow("never ready") << -1.0 << -1.0 << -1.0 << 0.0 << 1.2 << 1.7;
        QTest::newRow("ready after the minimum") << 1.0 << -1.0 << -1.0 << 0.0 << 1.0 << 1.5;
        // Frames stop before readiness: the next frame (0.8125) starts over and cuts the maximum
        // wait short, which marks ready at once.
        QTest::newRow("frames pause before ready") << -1.0 << 0.2 << 0.8 << 0.8125 << 0.8125 << 1.3125;
        // After readiness a gap restarts nothing.
        QTest::newRow("frames pause after ready") << 0.0 << 0.4 << 0.8 << 0.0 << 0.35 << 0.85;
    }
    void timing()
    {
        QFETCH(double, readyAfter);
        QFETCH(double, pauseFrom);
        QFETCH(double, pauseTo);
        QFETCH(double, start);
        QFETCH(double, readyAt);
        QFETCH(double, finish);
        Run run;
        run.play(3, readyAfter, pauseFrom, pauseTo);
        QVERIFY(run.timeline->start() && run.timeline->readyAt());
        QCOMPARE_LE(qAbs(*run.timeline->start() - start), 1e-9);
        QCOMPARE_LE(qAbs(*run.timeline->readyAt() - readyAt), 1e-9);
        QCOMPARE(run.finishes.size(), 1);
        QCOMPARE_LE(qAbs(run.finishes[0] - finish), 1e-9);
        // The fill haptic plays once, with the completed fill.
        QCOMPARE(run.timeline->filled(), 1);
        QCOMPARE(feedback.log(), QStringList { "impact light" });
    }

    void restartShowsTheEmptyFadedLockup()
    {
        Run run;
        run.play(0.2);
        QVERIFY(run.timeline->frame().level > 0.3);
        run.play(0.8125, -1, 0.2, 0.8);
        QCOMPARE(run.timeline->frame().level, 0.0);
        QCOMPARE(run.timeline->frame().opacity, 0.0);
    }

    void noFrameNoTiming()
    {
        Run run;
        run.timeline->setReady(true);
        run.clock.advance(5);
        QVERIFY(!run.timeline->start());
        QVERIFY(!run.timeline->markedReady());
        QVERIFY(run.finishes.isEmpty());
        QCOMPARE(run.clock.pending(), 0);
    }

    // A tap finishes at once; once the gate took the splash away (stopped, or gone), nothing
    // more is asked and no haptic plays.
    void tap_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stopped") << false;
        QTest::newRow("destroyed") << true;
    }
    void tap()
    {
        QFETCH(bool, destroy);
        Run run;
        run.play(0.5, 0);
        QVERIFY(run.timeline->markedReady());
        run.timeline->tap();
        QCOMPARE(run.finishes, QList<double> { 0.5 });
        if (destroy)
            run.timeline.reset();
        else
            run.timeline->stop();
        run.play(3);
        QCOMPARE(run.finishes, QList<double> { 0.5 });
        QVERIFY(feedback.log().isEmpty());
        QCOMPARE(run.clock.pending(), 0);
    }

    void frameValues_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("readyAt"); // negative: not marked ready
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("wave");
        QTest::addColumn<double>("markScale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("reveal");
        QTest::addColumn<double>("shine");
        QTest::newRow("first frame") << 0.0 << -1.0 << false << 0.0 << 0.0 << 0.86 << 0.0 << 1.0 << 0.0;
        QTest::newRow("minimum display")
            << 0.35 << -1.0 << false << 0.6445 << 1.0 << 1.002 << 1.0 << 1.0 << 0.0;
        QTest::newRow("haptic") << 0.65 << 0.35 << false << 1.0 << 0.1111 << 1.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("pop peak") << 0.74 << 0.35 << false << 1.0 << 0.0178 << 1.035 << 1.0 << 1.0 << 0.5;
        QTest::newRow("reduce motion fading in")
            << 0.15 << -1.0 << true << 1.0 << 0.0 << 1.0 << 0.5 << 0.216 << 0.0;
        QTest::newRow("reduce motion ready")
            << 0.83 << 0.35 << true << 1.0 << 0.0 << 1.0 << 1.0 << 1.0 << 1.0;
    }
    void frameValues()
    {
        QFETCH(double, now);
        QFETCH(double, readyAt);
        QFETCH(bool, reduce);
        QFETCH(double, level);
        QFETCH(double, wave);
        QFETCH(double, markScale);
        QFETCH(double, opacity);
        QFETCH(double, reveal);
        QFETCH(double, shine);
        const SplashFrameValues v = SplashTimeline::frameValues(
            now, 0, readyAt >= 0 ? std::optional<double>(readyAt) : std::nullopt, reduce);
        const auto near = [](double a, double b) { return qAbs(a - b) < 5e-4; };
        QVERIFY2(near(v.level, level), qPrintable(QString::number(v.level)));
        QVERIFY2(near(v.waveAmplitude, wave), qPrintable(QString::number(v.waveAmplitude)));
        QVERIFY2(near(v.markScale, markScale), qPrintable(QString::number(v.markScale)));
        QVERIFY2(near(v.opacity, opacity), qPrintable(QString::number(v.opacity)));
        QVERIFY2(near(v.reveal, reveal), qPrintable(QString::number(v.reveal)));
        QVERIFY2(near(v.shine, shine), qPrintable(QString::number(v.shine)));
        if (reduce)
            QCOMPARE(v.tilt, 0.0);
    }

    // The grow overshoots once, to about 1.0074 (at 0.2544 s), and never pops before readiness.
    void markScaleOvershoot()
    {
        double peak = 0;
        for (double t = 0; t <= 2; t += 0.0005)
            peak = std::max(peak, SplashTimeline::frameValues(t, 0, std::nullopt, false).markScale);
        QVERIFY2(qAbs(peak - 1.0074) < 1e-4, qPrintable(QString::number(peak, 'f', 6)));
    }

    void nonFiniteTimes()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const SplashFrameValues v = SplashTimeline::frameValues(nan, 0, nan, false);
        for (double x : { v.elapsed, v.level, v.waveAmplitude, v.tilt, v.markScale, v.opacity, v.shine })
            QVERIFY(std::isfinite(x));
    }

private:
    RecordingFeedback feedback;
};

QTEST_GUILESS_MAIN(TestSplashTimeline)
#include "tst_splashtimeline.moc"
