// SPDX-License-Identifier: MIT
#include "positioning/stepdetector.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace qvn;

class TestStepDetector : public QObject
{
    Q_OBJECT
private slots:
    void countsSyntheticWalk_data()
    {
        QTest::addColumn<double>("cadenceHz");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<int>("expected");
        QTest::newRow("1.8 Hz walk, 60 s") << 1.8 << 1.5 << 108;
        QTest::newRow("1.5 Hz slow walk") << 1.5 << 1.2 << 90;
        QTest::newRow("2.2 Hz brisk walk") << 2.2 << 2.0 << 132;
        QTest::newRow("small sway is no walk") << 1.8 << 0.4 << 0;
    }
    void countsSyntheticWalk()
    {
        QFETCH(double, cadenceHz);
        QFETCH(double, amplitude);
        QFETCH(int, expected);
        StepDetector d;
        int reported = 0;
        for (int k = 0; k < 1500; ++k) { // 60 s at 25 Hz
            const double t = 1000 + k * 0.04;
            reported += d.add(t, amplitude * std::sin(2 * M_PI * cadenceHz * k * 0.04)) ? 1 : 0;
        }
        QCOMPARE(d.steps(), expected);
        QCOMPARE(reported, expected);
    }

    void hysteresisAndInterval()
    {
        StepDetector d;
        d.tau = 0.0; // unfiltered, so the sequence below is what the hysteresis sees
        QVERIFY(!d.add(0.00, 0.0));
        QVERIFY(d.add(0.05, 1.0));
        // Re-armed, but the rises 0.15 s and 0.25 s after the step are too soon.
        QVERIFY(!d.add(0.10, -0.5));
        QVERIFY(!d.add(0.20, 1.0));
        QVERIFY(!d.add(0.25, -0.5));
        QVERIFY(!d.add(0.30, 1.0));
        QCOMPARE(d.steps(), 1);
        QVERIFY(d.add(0.40, 1.0));
        QCOMPARE(d.steps(), 2);
        QCOMPARE(d.lastStepT(), 0.40);
    }

    void noRearmNoStep()
    {
        StepDetector d;
        d.tau = 0.0;
        d.add(0.0, 0.0);
        QVERIFY(d.add(0.05, 1.0));
        for (double t : { 0.5, 0.9, 1.5, 2.0 })
            QVERIFY(!d.add(t, t > 0.6 ? 9.0 : 0.0));
        QCOMPARE(d.steps(), 1);
    }

    void nonFiniteAndBackwardsTime()
    {
        StepDetector d;
        d.add(10.0, 0.2);
        QVERIFY(!d.add(10.04, qQNaN()));
        QVERIFY(!d.add(10.08, std::numeric_limits<double>::infinity()));
        QCOMPARE(d.std(), 0.0); // still a single sample in the window
        QVERIFY(d.stationary(10.0));
        // Decreasing time: dt = 0, the filtered value does not move, no step.
        QVERIFY(!d.add(9.0, 100.0));
        QCOMPARE(d.steps(), 0);
    }

    void stationary()
    {
        StepDetector d;
        QVERIFY(!d.stationary(0)); // no accelerometer yet
        d.add(0, 0.1);
        QVERIFY(d.stationary(0)); // one sample, no step ever
        QVERIFY(d.stationary(2.0));
        QVERIFY(!d.stationary(2.01)); // accelerometer silent for more than 2 s
        for (int k = 1; k <= 50; ++k)
            d.add(k * 0.04, k % 2 ? 1.0 : -1.0);
        QVERIFY(d.std() > 0.5);
        QVERIFY(!d.stationary(2.0));
    }
};

QTEST_APPLESS_MAIN(TestStepDetector)
#include "tst_stepdetector.moc"
