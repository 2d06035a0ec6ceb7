// SPDX-License-Identifier: MIT
#include "core/geo/metresperdegree.h"
#include "core/geo/originframe.h"

#include <QtTest>
#include <bit>
#include <cstdint>
#include <random>

using namespace qvn::geo;

namespace {

// Pins the flat conversions of MetresPerDegree and OriginFrame in two ways. One test draws random
// inputs and compares the results, bit for bit through same(), with the formulas written out in
// the expected order of operations; it also proves that two of the orders give different bits. The
// other runs examples that can be checked by hand through a frame in both directions, within a
// small tolerance. Regrouping a product in the header can therefore fail the first test while the
// second still passes.
bool same(double a, double b)
{
    // Comparing the bit patterns tells 0.0 from -0.0, which == would call equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

class TestMetresPerDegree : public QObject
{
    Q_OBJECT
private slots:
    // Each function rounds in the order its name and contract give, bit for bit: callers rely
    // on it to reproduce the numbers their files and tests were made with.
    void keepsItsRoundingOrder()
    {
        // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
        std::mt19937_64 rng(18);
        // At 80° the cosine is still about 0.17, so the divisions by metres per degree of
        // longitude stay well away from zero.
        std::uniform_real_distribution<double> latitude(-80, 80);
        std::uniform_real_distribution<double> offset(-0.05, 0.05);
        int firstDiffersFromLast = 0;
        for (int k = 0; k < 20000; ++k) {
            const double lat = latitude(rng);
            const double dLon = offset(rng);
            // Up to 5000 m either way.
            const double metres = offset(rng) * 1e5;
            const double c = std::cos(lat * std::numbers::pi / 180.0);
            QVERIFY(same(radians(lat), lat * std::numbers::pi / 180));
            QVERIFY(same(MetresPerDegree::longitude(lat), c * 111320.0));
            QVERIFY(same(MetresPerDegree::east(dLon, lat), dLon * (c * 111320.0)));
            QVERIFY(same(MetresPerDegree::dLon(metres, lat), metres / (c * 111320.0)));
            QVERIFY(same(MetresPerDegree::eastCosFirst(dLon, c), dLon * c * 111320.0));
            QVERIFY(same(MetresPerDegree::eastCosLast(dLon, c), dLon * 111320.0 * c));
            QVERIFY(same(kCampusFrameScale.north(dLon), dLon * 110574.0));
            QVERIFY(same(kMeanScale.dLat(metres), metres / 111132.0));

            const OriginFrame frame(8.0, lat, kCampusFrameScale);
            const double lon1 = 8.0 + dLon;
            const double lat1 = lat + dLon;
            const auto [x, y] = frame.toXY(lon1, lat1);
            // The expected x starts from lon1 - 8.0, not from dLon: adding 8.0 has already rounded
            // the offset, so the two can differ in their last bits.
            QVERIFY(same(x, (lon1 - 8.0) * (c * 111320.0)) && same(y, (lat1 - lat) * 110574.0));
            const auto [lon2, lat2] = frame.toLonLat(metres, metres);
            QVERIFY(same(lon2, 8.0 + metres / (c * 111320.0)) && same(lat2, metres / 110574.0 + lat));

            firstDiffersFromLast
                += same(MetresPerDegree::eastCosFirst(dLon, c), MetresPerDegree::eastCosLast(dLon, c)) ? 0
                                                                                                       : 1;
        }
        // The orders do round differently: one function for all would move results.
        QVERIFY(firstDiffersFromLast > 0);
    }

    void frameExamples_data()
    {
        QTest::addColumn<double>("originLat");
        QTest::addColumn<bool>("campusFrame");
        QTest::addColumn<double>("dLon");
        QTest::addColumn<double>("dLat");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("campus frame, one degree north") << 48.15 << true << 0.0 << 1.0 << 0.0 << 110574.0;
        QTest::newRow("mean scale, one degree north") << 48.15 << false << 0.0 << 1.0 << 0.0 << 111132.0;
        QTest::newRow("one degree east at 0") << 0.0 << true << 1.0 << 0.0 << 111320.0 << 0.0;
        // cos 60° is 0.5, so 111320 × 0.5 = 55660 m.
        QTest::newRow("one degree east at 60") << 60.0 << false << 1.0 << 0.0 << 55660.0 << 0.0;
    }
    void frameExamples()
    {
        QFETCH(double, originLat);
        QFETCH(bool, campusFrame);
        QFETCH(double, dLon);
        QFETCH(double, dLat);
        QFETCH(double, x);
        QFETCH(double, y);
        const OriginFrame frame(11.5, originLat, campusFrame ? kCampusFrameScale : kMeanScale);
        const auto [gx, gy] = frame.toXY(11.5 + dLon, originLat + dLat);
        QVERIFY(std::fabs(gx - x) < 1e-6);
        QVERIFY(std::fabs(gy - y) < 1e-6);
        // The way back starts from the expected x and y, not from gx and gy, so an error in toXY
        // cannot cancel one in toLonLat. 1e-9 degrees is about 0.1 mm.
        const auto [lon, lat] = frame.toLonLat(x, y);
        QVERIFY(std::fabs(lon - (11.5 + dLon)) < 1e-9);
        QVERIFY(std::fabs(lat - (originLat + dLat)) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestMetresPerDegree)
#include "tst_metresperdegree.moc"
