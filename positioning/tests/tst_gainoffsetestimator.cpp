// SPDX-License-Identifier: MIT
#include "corridorbundle.h"
#include "positioning/gainoffsetestimator.h"

#include <QtTest>
#include <limits>

using namespace qvn;
using qvn::test::CorridorBundle;

namespace {

// The bundle points within 8 m of (x, y) on `slot`: the ground the fusion engine scores on.
std::vector<int> around(const LocalizerBundle &bundle, double x, double y, int slot)
{
    std::vector<int> out;
    const auto points = bundle.points();
    // The coordinates are interleaved, so point i has x at 2 * i and y at 2 * i + 1.
    for (int i = 0; i < bundle.n(); ++i) {
        if (bundle.level()[size_t(i)] == slot && std::hypot(points[2 * i] - x, points[2 * i + 1] - y) <= 8)
            out.push_back(i);
    }
    return out;
}

} // namespace

// Feeds windows of simulated readings to the estimator and watches the offset it returns. One test
// walks along the corridor with a phone of known gain and expects the offset to settle there in
// small steps; the other offers windows that carry no usable comparison and expects the state to
// stay untouched.
class TestGainOffsetEstimator : public QObject
{
    Q_OBJECT
private slots:
    void learnsThePhonesGain_data()
    {
        QTest::addColumn<double>("gainDb");
        QTest::addColumn<double>("expectedDb");
        QTest::newRow("survey phone") << 0.0 << 0.0;
        QTest::newRow("6.5 dB weaker") << -6.5 << -6.5;
        QTest::newRow("3 dB stronger") << 3.0 << 3.0;
        // A gain of -22 dB lies below what the estimator may report, so the expected value is its
        // lower limit and not the gain itself.
        QTest::newRow("beyond the range") << -22.0 << double(GainOffsetEstimator::kMinDb);
    }
    void learnsThePhonesGain()
    {
        QFETCH(double, gainDb);
        QFETCH(double, expectedDb);
        CorridorBundle building;
        const auto bundle = building.build();
        GainOffsetEstimator gain;
        // A fixed seed gives the same noise sequence for every row and run, so the 1 dB tolerance
        // below does not pass or fail by luck.
        std::mt19937 rng(7);
        double previous = 0;
        for (int s = 0; s < 60; ++s) {
            // Moves 0.8 m per window and wraps after 36 m: s = 10 gives x = 10, while s = 46 gives
            // 36.8, wrapped to 0.8, so x = 2.8.
            const double x = 2 + std::fmod(0.8 * s, 36.0);
            const auto readings = building.readings(x, 0, 0, rng, 3.0, gainDb);
            const double now = gain.addWindow(*bundle, readings, around(*bundle, x, 0, 0));
            // Still while unsettled, then no faster than the step limit.
            QVERIFY(gain.windows() >= GainOffsetEstimator::kMinWindows || now == 0);
            // The small addend absorbs rounding when a step is exactly at the limit.
            QVERIFY(std::abs(now - previous) <= GainOffsetEstimator::kMaxStepDb + 1e-12);
            previous = now;
        }
        QCOMPARE(gain.windows(), 60);
        QVERIFY2(std::abs(gain.offsetDb() - expectedDb) <= 1.0, qPrintable(QString::number(gain.offsetDb())));
    }

    void windowsWithoutEvidenceChangeNothing()
    {
        CorridorBundle building;
        const auto bundle = building.build();
        const std::vector<int> all = around(*bundle, 20, 0, 0);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A single beacon gives no second one to compare it with, so this window must not count.
        const std::vector<BeaconReading> one { { QStringLiteral("7:3"), -60 } };
        // Three readings have levels that cannot be used (NaN, 3 and minus infinity) and two stand
        // out by their ids, so five entries still make no evidence.
        const std::vector<BeaconReading> unusable { { QStringLiteral("7:3"), nan },
            { QStringLiteral("7:2"), 3 }, { QStringLiteral("7:4"), -inf }, { QStringLiteral("9:9"), -50 },
            { QString(), -50 } };
        const std::vector<BeaconReading> twice { { QStringLiteral("7:3"), -60 },
            { QStringLiteral("7:3"), -62 } };
        const std::vector<BeaconReading> good { { QStringLiteral("7:3"), -60 },
            { QStringLiteral("7:2"), -70 } };
        // Indices just below and just past the valid range, plus the largest int, which would
        // overflow if it were doubled to find a coordinate.
        const std::vector<int> outside { -1, bundle->n(), std::numeric_limits<int>::max() };
        GainOffsetEstimator gain;
        for (int k = 0; k < 20; ++k) {
            gain.addWindow(*bundle, one, all);
            gain.addWindow(*bundle, unusable, all);
            gain.addWindow(*bundle, twice, all); // one beacon, heard twice
            gain.addWindow(*bundle, good, {});
            gain.addWindow(*bundle, good, outside);
        }
        QCOMPARE(gain.windows(), 0);
        QCOMPARE(gain.offsetDb(), 0.0);
        // The same readings with real points do count, so the two refusals of good above were due
        // to the points and not to the readings.
        gain.addWindow(*bundle, good, all);
        QCOMPARE(gain.windows(), 1);
    }
};

QTEST_APPLESS_MAIN(TestGainOffsetEstimator)
#include "tst_gainoffsetestimator.moc"
