// SPDX-License-Identifier: MIT
#include "platform/motion/qtmotionsensors.h"

#include <QTest>

using namespace qvn;

// Checks the barometric height formula on fixed pressures, and the clocks and the pedometer stub
// on a real QtMotionSensors object. The height rows call the static heightAbove directly, and the
// clock test starts no hardware sensor, so neither depends on the machine's sensors.
class TestQtMotionSensors : public QObject
{
    Q_OBJECT
private slots:
    void barometricHeight_data()
    {
        QTest::addColumn<double>("pressurePa");
        QTest::addColumn<double>("referencePa");
        QTest::addColumn<double>("metres");
        QTest::newRow("same") << 95000.0 << 95000.0 << 0.0;
        // About 12 Pa per metre near the ground.
        QTest::newRow("one floor up") << 101325.0 - 42.0 << 101325.0 << 3.49;
        QTest::newRow("one floor down") << 101325.0 + 42.0 << 101325.0 << -3.49;
    }
    void barometricHeight()
    {
        QFETCH(double, pressurePa);
        QFETCH(double, referencePa);
        QFETCH(double, metres);
        // For 42 Pa the formula gives about 3.497 m, so the rows' rounded 3.49 needs some
        // tolerance.
        QVERIFY2(qAbs(QtMotionSensors::heightAbove(pressurePa, referencePa) - metres) < 0.02,
            qPrintable(QString::number(QtMotionSensors::heightAbove(pressurePa, referencePa))));
    }

    // Without sensors nothing starts and nothing fails; clocks are consistent.
    void clocks()
    {
        QtMotionSensors sensors;
        QVERIFY(!sensors.pedometerAvailable());
        sensors.startPedometer(sensors.now());
        QVERIFY(sensors.now() > 1.6e9);
        QVERIFY(sensors.uptime() >= 0);
        // Uptime counts from boot and now() from 1970, so swapping the two clocks would fail here.
        QVERIFY(sensors.uptime() < sensors.now());
    }
};

QTEST_GUILESS_MAIN(TestQtMotionSensors)
#include "tst_qtmotionsensors.moc"
