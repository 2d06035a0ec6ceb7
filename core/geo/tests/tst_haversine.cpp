// SPDX-License-Identifier: MIT
#include "core/geo/haversine.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <numbers>

using namespace qvn::geo;

namespace {

/// Degrees of arc for `metres` along a great circle of the sphere.
double arcDegrees(double metres)
{
    // Arc length over radius gives radians, then degrees: 1000 m / 6,371,000 m is about 0.000157
    // rad, or 0.00899°.
    return metres / (kEarthDiameterM / 2) * 180 / std::numbers::pi;
}

} // namespace

// Checks haversineMetres against arcs built on the same sphere, so the expected metres follow from
// geometry and not from a second distance formula.
class TestHaversine : public QObject
{
    Q_OBJECT
private slots:
    void distances_data()
    {
        QTest::addColumn<double>("fromLon");
        QTest::addColumn<double>("fromLat");
        QTest::addColumn<double>("toLon");
        QTest::addColumn<double>("toLat");
        QTest::addColumn<double>("metres");
        QTest::newRow("same point") << 8.5 << 47.0 << 8.5 << 47.0 << 0.0;
        QTest::newRow("1 km north") << 8.5 << 47.0 << 8.5 << 47.0 + arcDegrees(1000) << 1000.0;
        QTest::newRow("1 km south") << 8.5 << 47.0 << 8.5 << 47.0 - arcDegrees(1000) << 1000.0;
        QTest::newRow("80 m east on the equator") << 0.0 << 0.0 << arcDegrees(80) << 0.0 << 80.0;
        // East at 60° the parallel is half as long: twice the degrees for the same metres.
        QTest::newRow("80 m east at 60 degrees") << 0.0 << 60.0 << 2 * arcDegrees(80) << 60.0 << 80.0;
        // Here a is 1, so atan2(1, 0) gives π/2 and the distance is half the circumference, about
        // 20,015 km.
        QTest::newRow("antipodes") << 0.0 << 0.0 << 180.0 << 0.0 << kEarthDiameterM * std::numbers::pi / 2;
    }
    void distances()
    {
        QFETCH(double, fromLon);
        QFETCH(double, fromLat);
        QFETCH(double, toLon);
        QFETCH(double, toLat);
        QFETCH(double, metres);
        const double measured = haversineMetres(fromLon, fromLat, toLon, toLat);
        // One millimetre of tolerance covers the rounding in the degrees of the rows.
        QVERIFY2(std::abs(measured - metres) < 1e-3, qPrintable(QString::number(measured, 'f', 6)));
        // Swapping the ends flips the signs of the differences, which are squared, and swaps the
        // two cosines, so the distance must stay the same.
        QCOMPARE(haversineMetres(toLon, toLat, fromLon, fromLat), measured);
    }

    void notFiniteGivesNaN()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(std::isnan(haversineMetres(nan, 47, 8.5, 47)));
        // The sine and cosine of an infinite latitude are NaN, and that must reach the caller
        // instead of a plausible distance.
        QVERIFY(std::isnan(haversineMetres(8.5, 47, 8.5, std::numeric_limits<double>::infinity())));
    }
};

QTEST_GUILESS_MAIN(TestHaversine)
#include "tst_haversine.moc"
