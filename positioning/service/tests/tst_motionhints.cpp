// SPDX-License-Identifier: MIT
#include "platform/replay/replaymotionsensors.h"
#include "platform/replay/sensorreplay.h"
#include "positioning/service/motionhints.h"

#include <QTest>

using namespace qvn;

namespace {

// Checks how MotionHints turns altitudes, step totals and accelerations into floor-change hints, a
// walked distance and samples for the fusion inbox. Tests of the hint and step rules call
// ingestAltitude() and ingestSteps() directly. Tests of the inbox give HintsRig a short trace,
// call start() and then move the clock, which plays the trace up to the new time. They set the
// inbox before start(), because without one start() leaves device motion off.
struct HintsRig
{
    ReplayClock clock { 1000 };
    SensorReplay replay;
    // The replay takes the clock's address and the hints take the replay's sensor factory, so
    // these three members have to be declared in this order.
    MotionHints hints { replay.motionSensorsFactory() };
    QList<int64_t> hintsSeen;

    // The default trace has only a header and plays nothing, so every value then comes from the
    // test. The parse result is dereferenced unchecked: a trace passed here must be valid.
    explicit HintsRig(const QByteArray &trace = "{\"type\":\"header\",\"t0\":1000}\n")
        : replay(*SensorTrace::parse(trace), &clock)
    {
        hints.onFloorChange = [this](int64_t d) { hintsSeen.append(d); };
    }
};

} // namespace

class TestMotionHints : public QObject
{
    Q_OBJECT
private slots:
    void floorChangeHints_data()
    {
        QTest::addColumn<QList<double>>("altitudes"); // one a second
        QTest::addColumn<QList<int64_t>>("expected");
        QList<double> climb4, climb12, drift, descent;
        for (int i = 0; i < 10; ++i)
            climb4 << 0.0;
        // At 0.2 m a second the 4 m are reached after 20 samples; the other 20 hold the height so
        // that the smoothed altitude can catch up.
        for (int i = 0; i < 40; ++i)
            climb4 << std::min(4.0, 0.2 * i);
        for (int i = 0; i < 10; ++i)
            climb12 << 0.0;
        // 12 m at 0.25 m a second take 48 of the 80 samples, and the rest is level.
        for (int i = 0; i < 80; ++i)
            climb12 << std::min(12.0, 0.25 * i);
        for (int i = 0; i <= 60; ++i)
            drift << 2.5 * i / 60.0;
        for (int i = 0; i < 40; ++i)
            descent << -std::min(4.0, 0.2 * i);
        QTest::newRow("4 m climb: one hint") << climb4 << QList<int64_t> { 1 };
        // A long climb gives several hints of 1, not a single hint of 4.
        QTest::newRow("12 m climb: four hints") << climb12 << QList<int64_t> { 1, 1, 1, 1 };
        // 2.5 m over 60 s is about 0.04 m a second, a fifth of the pace of the 4 m climb.
        QTest::newRow("slow drift: none") << drift << QList<int64_t> {};
        QTest::newRow("descent") << descent << QList<int64_t> { -1 };
    }
    void floorChangeHints()
    {
        QFETCH(QList<double>, altitudes);
        QFETCH(QList<int64_t>, expected);
        HintsRig rig;
        for (int i = 0; i < altitudes.size(); ++i)
            rig.hints.ingestAltitude(altitudes[i], 1000 + i);
        QCOMPARE(rig.hintsSeen, expected);
    }

    void firstValueUnsmoothedAndHintTiming()
    {
        HintsRig rig;
        rig.hints.ingestAltitude(5.0, 1000);
        QCOMPARE(*rig.hints.relativeAltitude(), 5.0);
        QVERIFY(rig.hintsSeen.isEmpty()); // the first value is the baseline, not a jump from 0
        // Raw 10 m from now on: smoothed 6, 6.8, 7.44, 7.952 → the hint comes at the fourth.
        rig.hints.ingestAltitude(10.0, 1001);
        // Each value moves the smoothed altitude a fifth of the way to the raw one: 5 + 0.2 * 5 =
        // 6, then 6 + 0.2 * 4 = 6.8.
        rig.hints.ingestAltitude(10.0, 1002);
        rig.hints.ingestAltitude(10.0, 1003);
        // The smoothed rise is now 7.44 - 5 = 2.44 m, still too little; the next value makes it
        // 2.952 m.
        QVERIFY(rig.hintsSeen.isEmpty());
        rig.hints.ingestAltitude(10.0, 1004);
        QCOMPARE(rig.hintsSeen, QList<int64_t> { 1 });
    }

    void stepsAndDistance()
    {
        HintsRig rig;
        rig.hints.ingestSteps(12, std::nullopt);
        // Without a measured distance it is estimated at 0.7 m a step, here 8.4 m.
        QCOMPARE(rig.hints.distanceM(), 12 * 0.7);
        const double first = *rig.hints.lastStepAt();
        QVERIFY(!rig.hints.isStationary());
        rig.clock.setNow(1002);
        rig.hints.ingestSteps(12, 10.0);
        // Both arguments are running totals: the measured 10 m replaces the estimate and is not
        // added to it.
        QCOMPARE(rig.hints.distanceM(), 10.0);
        QCOMPARE(*rig.hints.lastStepAt(), first); // same count: no new step
        rig.clock.setNow(1003.5);
        // 3.5 s after the first total but only 1.5 s after the repeated one, so a repeat must not
        // count as movement.
        QVERIFY(rig.hints.isStationary());
    }

    // With an inbox and device motion, accelerations flow and pedometer totals do not; the
    // sample times are seconds since 1970.
    void samplesReachTheInbox()
    {
        HintsRig rig(
            "{\"type\":\"header\",\"t0\":1000}\n{\"type\":\"motion\",\"t\":1000.5,\"a\":2.0}\n"
            "{\"type\":\"altimeter\",\"t\":1000.6,\"relAltM\":0.25}\n{\"type\":\"pedometer\",\"t\":1000."
            "7,\"steps\":3}\n");
        rig.hints.inbox = std::make_shared<FusionSampleInbox>(4096);
        rig.hints.start();
        rig.hints.start();
        // The second start() must not start device motion again. The cast holds because the
        // sensors come from the replay's factory.
        QCOMPARE(static_cast<ReplayMotionSensors &>(rig.hints.sensors()).deviceMotionStarts(), 1);
        rig.clock.setNow(1001);
        const auto samples = rig.hints.inbox->drain();
        // Three records were played but two samples arrive: the pedometer total shows up in
        // steps() alone.
        QCOMPARE(samples.size(), size_t(2));
        QCOMPARE(samples[0].kind, FusionSample::Kind::Accel);
        QVERIFY(qAbs(samples[0].t - 1000.5) < 1e-6);
        // The replay reports the trace's m/s² in g of 9.81 m/s², the factor the hints convert
        // back with: any other factor would not give the trace's value.
        QVERIFY(qAbs(samples[0].a - 2.0) < 1e-9);
        QCOMPARE(samples[1].kind, FusionSample::Kind::Altitude);
        QCOMPARE(rig.hints.steps(), 3);
        rig.hints.stop();
        rig.hints.stop();
    }

    void withoutDeviceMotionPedometerGoesToInbox()
    {
        HintsRig rig("{\"type\":\"header\",\"t0\":1000}\n{\"type\":\"motion\",\"t\":1000.5,\"a\":2.0}\n"
                     "{\"type\":\"pedometer\",\"t\":1000.7,\"steps\":3}\n");
        // Set before start(), which then has to send pedometer totals to the inbox in place of
        // accelerations.
        rig.replay.setDeviceMotionAvailable(false);
        rig.hints.inbox = std::make_shared<FusionSampleInbox>(4096);
        rig.hints.start();
        rig.clock.setNow(1001);
        const auto samples = rig.hints.inbox->drain();
        QCOMPARE(samples.size(), size_t(1));
        QCOMPARE(samples[0].kind, FusionSample::Kind::Pedometer);
        QCOMPARE(samples[0].total, 3);
    }

    void withoutInboxNoDeviceMotion()
    {
        HintsRig rig("{\"type\":\"header\",\"t0\":1000}\n{\"type\":\"motion\",\"t\":1000.5,\"a\":2.0}\n");
        rig.hints.start();
        // The trace does hold a motion record, but with no inbox to take it the sensor is not
        // started.
        QCOMPARE(static_cast<ReplayMotionSensors &>(rig.hints.sensors()).deviceMotionStarts(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMotionHints)
#include "tst_motionhints.moc"
