// SPDX-License-Identifier: MIT
#include "core/types/campusdefaults.h"
#include "positioning/beaconreading.h"
#include "positioning/localframe.h"
#include "positioning/positionestimate.h"

#include <QtTest>
#include <nlohmann/json.hpp>
#include <random>

using namespace qvn;

// Checks the frame conversions against known distances, and that the records survive JSON and
// reject incomplete input.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // dLon and dLat are degrees from the origin, x and y the expected metres east and north.
    void frameExamples_data()
    {
        QTest::addColumn<double>("originLat");
        QTest::addColumn<double>("dLon");
        QTest::addColumn<double>("dLat");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("origin") << 48.15 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("one degree north") << 48.15 << 0.0 << 1.0 << 0.0 << 110574.0;
        QTest::newRow("one degree east at 0") << 0.0 << 1.0 << 0.0 << 111320.0 << 0.0;
        // A degree of longitude shrinks with the cosine of the origin's latitude: 111320 * cos 60°
        // = 55660.
        QTest::newRow("one degree east at 60") << 60.0 << 1.0 << 0.0 << 55660.0 << 0.0;
    }
    void frameExamples()
    {
        QFETCH(double, originLat);
        QFETCH(double, dLon);
        QFETCH(double, dLat);
        QFETCH(double, x);
        QFETCH(double, y);
        const LocalFrame frame { 11.5, originLat };
        const auto [gx, gy] = frame.toXY(11.5 + dLon, originLat + dLat);
        QVERIFY(std::fabs(gx - x) < 1e-6);
        QVERIFY(std::fabs(gy - y) < 1e-6);
        // Starts from the expected x and y, not from gx and gy, so an error in toXY cannot hide
        // one in toLonLat.
        const auto [lon, lat] = frame.toLonLat(x, y);
        QVERIFY(std::fabs(lon - (11.5 + dLon)) < 1e-9);
        QVERIFY(std::fabs(lat - (originLat + dLat)) < 1e-9);
    }

    void frameRoundTrip()
    {
        const LocalFrame frame = LocalFrame::campusDefault();
        QCOMPARE(frame.originLon, CampusDefaults::originLon);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> offset(-5000, 5000);
        for (int k = 0; k < 1000; ++k) {
            // C++ leaves open which argument is drawn first; either way the point lies within 5 km
            // of the origin on each axis.
            const auto [lon, lat] = frame.toLonLat(offset(rng), offset(rng));
            const auto [x, y] = frame.toXY(lon, lat);
            const auto [lon2, lat2] = frame.toLonLat(x, y);
            QVERIFY(std::fabs(lon2 - lon) < 1e-9 && std::fabs(lat2 - lat) < 1e-9);
        }
        QCOMPARE(LocalFrame::fromJson(frame.toJson()), frame);
        // An object without the latitude must give an empty result, not a frame with a default
        // filled in.
        QVERIFY(!LocalFrame::fromJson(nlohmann::json { { "originLon", 1 } }));
    }

    void beaconReadings()
    {
        QCOMPARE(BeaconReading(7, 0, -71).key, QStringLiteral("7:0"));
        QCOMPARE(BeaconReading(12, 345, -60).key, QStringLiteral("12:345"));
        const BeaconReading a(1, 2, -70), b(1, 2, -70), c(1, 2, -71);
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == c));
        // 0.0 and -0.0 compare equal although their bits differ, so their hashes must agree for
        // hash containers to work.
        QCOMPARE(qHash(BeaconReading(1, 2, 0.0)), qHash(BeaconReading(1, 2, -0.0)));
        QCOMPARE(BeaconReading::fromJson(a.toJson()), a);
        QVERIFY(!BeaconReading::fromJson(nlohmann::json { { "key", "1:2" } }));
        // Pins the exact text: nlohmann::json sorts keys by default and writes a whole double with
        // a trailing .0.
        QCOMPARE(a.toJson().dump(), std::string(R"({"key":"1:2","rssi":-70.0})"));
    }

    void estimateJson()
    {
        const PositionEstimate e { QStringLiteral("B1.L2"), 1.5, -2, 11.6, 48.2, 0.75, 3.25,
            QStringLiteral("B1") };
        const auto json = e.toJson();
        for (const char *key :
            { "levelId", "x", "y", "lon", "lat", "levelProbability", "spreadM", "building" })
            QVERIFY2(json.contains(key), key);
        QCOMPARE(PositionEstimate::fromJson(json), e);
        // Removing a single key from valid JSON shows that spreadM is required when reading.
        auto missing = json;
        missing.erase("spreadM");
        QVERIFY(!PositionEstimate::fromJson(missing));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
