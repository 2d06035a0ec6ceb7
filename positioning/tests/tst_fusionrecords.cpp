// SPDX-License-Identifier: MIT
#include "positioning/fusedestimate.h"
#include "positioning/fusionoptions.h"
#include "positioning/liftshaft.h"

#include <QtTest>
#include <cmath>
#include <nlohmann/json.hpp>

using namespace qvn;

namespace {

// Checks the plain records around the fusion engine without running the engine: default option
// values, enum names, the JSON form of an estimate, and the grouping of lift units into shafts.
// The lift tests turn metre offsets into longitude and latitude around one fixed origin, then pass
// the same origin to the grouping code, which has to arrive back at the metres. Table-driven tests
// take their rows from the function of the same name ending in _data. Each test builds its own
// objects, so they can run in any order or alone.
constexpr double kOriginLon = 7.4386;
constexpr double kOriginLat = 46.9511;

// A unit dx metres east and dy metres north of the origin.
LiftUnit unitAt(const char *level, double dx, double dy, std::optional<double> area = std::nullopt)
{
    // A degree of longitude shrinks with the cosine of the latitude: here c is about 0.683, so a
    // degree is about 75990 m and dx = 1.2 adds about 0.0000158 degrees. A degree of latitude is
    // taken as 110574 m.
    const double c = std::cos(kOriginLat * M_PI / 180);
    return { QString::fromLatin1(level), kOriginLon + dx / (c * 111320), kOriginLat + dy / 110574, area };
}

} // namespace

// Qt Test finds the tests as private slots, so a test declared outside that section would not run.
class TestFusionRecords : public QObject
{
    Q_OBJECT
private slots:
    // Every default, by name: a changed default must show up here as a deliberate edit.
    void fusionOptionDefaults_data()
    {
        // Default-constructed and left untouched, so every value read from it is the one set in
        // the struct itself.
        const FusionOptions o;
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("expected");
        // Each row pairs a field name with its actual and expected value. Counts and switches are
        // converted to double so that one table serves them all; a switch that is on compares as
        // 1.
        const std::pair<const char *, std::pair<double, double>> rows[] = {
            { "stepLengthM", { o.stepLengthM, 0.7 } },
            { "pdrSnapRadiusM", { o.pdrSnapRadiusM, 1.0 } },
            { "pdrMinBelief", { o.pdrMinBelief, 1e-9 } },
            { "maxSpeedMps", { o.maxSpeedMps, 2.5 } },
            { "levelSwitchP", { o.levelSwitchP, 0.7 } },
            { "levelSwitchN", { o.levelSwitchN, 3 } },
            { "levelStrictN", { o.levelStrictN, 5 } },
            { "levelStrictP", { o.levelStrictP, 0.9 } },
            { "levelFarM", { o.levelFarM, 15 } },
            { "levelFarN", { o.levelFarN, 6 } },
            { "baroNoChangeM", { o.baroNoChangeM, 1.0 } },
            { "baroChangeM", { o.baroChangeM, 2.0 } },
            { "posNoiseFactor", { o.posNoiseFactor, 0.85 } },
            { "minSpreadM", { o.minSpreadM, 2.0 } },
            { "accelNoiseWalk", { o.accelNoiseWalk, 0.8 } },
            { "accelNoiseStill", { o.accelNoiseStill, 0.02 } },
            { "stillRFactor", { o.stillRFactor, 4.0 } },
            { "gateChi2", { o.gateChi2, 18 } },
            { "snapM", { o.snapM, 0.6 } },
            { "accSpreadFactor", { o.accSpreadFactor, 1.0 } },
            { "gpsMaxAccM", { o.gpsMaxAccM, 20 } },
            { "gpsBlendMaxBeacons", { o.gpsBlendMaxBeacons, 2 } },
            { "gpsBlendMinSpreadM", { o.gpsBlendMinSpreadM, 8 } },
            { "bleStaleS", { o.bleStaleS, 10 } },
            { "resetGapS", { o.resetGapS, 15 } },
            { "reacqN", { o.reacqN, 4 } },
            { "reacqWin", { o.reacqWin, 6 } },
            { "reacqConsistM", { o.reacqConsistM, 8 } },
            { "catchUpMps", { o.catchUpMps, 6 } },
            { "catchUpS", { o.catchUpS, 8 } },
            { "snapMaxM", { o.snapMaxM, 4 } },
            { "repOn", { o.repOn, 1 } },
            { "repResidDb", { o.repResidDb, 14 } },
            { "repAlpha", { o.repAlpha, 0.2 } },
            { "repMin", { o.repMin, 0.1 } },
            { "repForgive", { o.repForgive, 0.003 } },
            { "repNbhdM", { o.repNbhdM, 6 } },
            { "repMaxAccM", { o.repMaxAccM, 8 } },
            { "connM", { o.connM, 12 } },
            { "connMemS", { o.connMemS, 25 } },
            { "noConnN", { o.noConnN, 10 } },
            { "noConnP", { o.noConnP, 0.85 } },
            { "floorRecWin", { o.floorRecWin, 20 } },
            { "floorRecFrac", { o.floorRecFrac, 0.75 } },
            { "baroLedOn", { o.baroLedOn, 1 } },
            { "baroLedWinS", { o.baroLedWinS, 45 } },
            { "baroLedFrac", { o.baroLedFrac, 0.7 } },
            { "baroLedStableS", { o.baroLedStableS, 3 } },
            { "baroLedStableM", { o.baroLedStableM, 0.4 } },
            { "baroLedFreshS", { o.baroLedFreshS, 15 } },
            { "baroLedMinMass", { o.baroLedMinMass, 0.05 } },
            { "baroLedMaxContraP", { o.baroLedMaxContraP, 0.6 } },
            { "baroLedVetoHeard", { o.baroLedVetoHeard, 3 } },
            { "baroLedBoost", { o.baroLedBoost, 200 } },
            { "clampAcrossInit", { o.clampAcrossInit, 1 } },
            { "gapVelMps", { o.gapVelMps, 1.5 } },
            { "envGate", { o.envGate, 1 } },
            { "liftNearM", { o.liftNearM, 3 } },
            { "liftCatchM", { o.liftCatchM, 15 } },
            { "liftVertMps", { o.liftVertMps, 0.3 } },
            { "liftVertS", { o.liftVertS, 2.0 } },
            { "liftRateWinS", { o.liftRateWinS, 3.0 } },
            { "liftStopMps", { o.liftStopMps, 0.15 } },
            { "liftStopS", { o.liftStopS, 2.5 } },
            { "liftWalkSteps", { o.liftWalkSteps, 3 } },
            { "liftStepWinS", { o.liftStepWinS, 3 } },
            { "liftExitSteps", { o.liftExitSteps, 4 } },
            { "liftExitStepWinS", { o.liftExitStepWinS, 5 } },
            { "liftAwayM", { o.liftAwayM, 4 } },
            { "liftAwayMaxM", { o.liftAwayMaxM, 15 } },
            { "liftAwayN", { o.liftAwayN, 4 } },
            { "liftAwayConsistM", { o.liftAwayConsistM, 5 } },
            { "liftRssiWin", { o.liftRssiWin, 10 } },
            { "liftRssiFrac", { o.liftRssiFrac, 0.5 } },
            { "liftRssiDropDb", { o.liftRssiDropDb, 10 } },
            { "liftRssiHoldS", { o.liftRssiHoldS, 60 } },
            { "liftAccM", { o.liftAccM, 5 } },
            { "liftIdleS", { o.liftIdleS, 45 } },
            { "liftReenterS", { o.liftReenterS, 5 } },
            { "liftExitCatchS", { o.liftExitCatchS, 4 } },
            { "liftExitGraceS", { o.liftExitGraceS, 10 } },
        };
        // The field name becomes the row's tag, so a failure names the option. The 81 rows and the
        // four other fields make the 85 checked below; adding or removing a row means changing
        // that total too.
        for (const auto &[name, values] : rows)
            QTest::newRow(name) << values.first << values.second;
        // The four fields that are no numbers are checked in fusionOptionStructuredDefaults.
        QCOMPARE(int(std::size(rows)) + 4, 85);
    }
    void fusionOptionDefaults()
    {
        QFETCH(double, actual);
        QFETCH(double, expected);
        // For doubles QCOMPARE allows a relative difference of about 1e-12, not an absolute one,
        // so even pdrMinBelief at 1e-9 is told apart from 0 or 2e-9.
        QCOMPARE(actual, expected);
    }

    void fusionOptionStructuredDefaults()
    {
        const FusionOptions o;
        // Each pair is an angle from the heading in degrees and the share of the belief that moves
        // that way.
        const std::vector<std::pair<double, double>> mixture { { 0, 0.5 }, { 30, 0.15 }, { -30, 0.15 } };
        QCOMPARE(o.pdrMixture, mixture);
        double weights = 0;
        for (const auto &c : o.pdrMixture)
            weights += c.second;
        // 0.5 + 0.15 + 0.15 leaves 0.2 of the belief where it was. The tolerance is there because
        // these decimals have no exact binary form.
        QVERIFY(std::abs(weights - 0.8) < 1e-12);
        QVERIFY(o.levelElevationM.empty());
        QVERIFY(o.lifts.empty());
        // Shows only that FusionOptions does not override the gate's own defaults; the numbers
        // themselves are pinned in envGateDefaults.
        QCOMPARE(o.envGateOptions, EnvGateOptions {});
    }

    void envGateDefaults()
    {
        const EnvGateOptions g;
        // The casts are required: a braced list of doubles does not accept an int variable without
        // one.
        const double actual[] = { g.gpsGoodAccM, g.gpsWinS, double(g.gpsMinFixes), g.gpsStaleS,
            g.outsideMarginM, g.outsideAccFactor, g.outsideShare, g.outdoorHoldS, g.indoorNoGpsS,
            double(g.bleVeryStrongDbm), g.bleVetoS, double(g.bleMinHeard), g.bleRecentS, g.nearBuildingM,
            g.nearBuildingRecentS };
        // Matched to the list above by position alone, 15 values in each. The loop runs to the
        // length of this list, so both must grow together and keep the same order.
        const double expected[] = { 8, 10, 3, 3, 12, 0.75, 0.8, 3, 5, -72, 3, 1, 5, 15, 10 };
        for (size_t k = 0; k < std::size(expected); ++k)
            QCOMPARE(actual[k], expected[k]);
    }

    void enumNames()
    {
        QCOMPARE(fusionSourceFromName(QStringLiteral("fused")), std::optional(FusionSource::Fused));
        // Lookup is case-sensitive, and an unknown name gives an empty optional instead of a
        // fallback value.
        QCOMPARE(fusionSourceFromName(QStringLiteral("Fused")), std::nullopt);
        QCOMPARE(fusionSourceName(FusionSource::Gps), QStringLiteral("gps"));
        QCOMPARE(
            fusionEnvironmentFromName(QStringLiteral("outdoor")), std::optional(FusionEnvironment::Outdoor));
        QCOMPARE(fusionEnvironmentFromName(QStringLiteral("inside")), std::nullopt);
    }

    void fusedEstimateJson()
    {
        FusedEstimate e;
        e.levelId = QStringLiteral("B1.L1");
        e.source = FusionSource::Fused;
        const nlohmann::json j = e.toJson();
        // The key count is fixed: heading and raw are unset here but must still be written, as
        // null, so a reader can rely on every key being there.
        QCOMPARE(int(j.size()), 18);
        QCOMPARE(j.at("source").get<std::string>(), std::string("fused"));
        QCOMPARE(j.at("levelId").get<std::string>(), std::string("B1.L1"));
        QVERIFY(j.at("heading").is_null());
        QVERIFY(j.at("raw").is_null());
        // Never set above, so this pins the default environment as well as its spelling.
        QCOMPARE(j.at("environment").get<std::string>(), std::string("indoor"));
    }

    void liftShafts_data()
    {
        QTest::addColumn<std::vector<LiftUnit>>("units");
        QTest::addColumn<QStringList>("shafts"); // per shaft: its stop levels joined by "+"
        QTest::newRow("1.2 m apart on two levels: one shaft")
            << std::vector<LiftUnit> { unitAt("L0", 0, 0), unitAt("L1", 1.2, 0) } << QStringList { "L0+L1" };
        // 1.2 m is within the 1.5 m limit, yet a shaft takes one stop per level, so the second
        // unit starts its own.
        QTest::newRow("same level: two shafts") << std::vector<LiftUnit> { unitAt("L0", 0, 0),
            unitAt("L0", 1.2, 0) } << QStringList { "L0", "L0" };
        // The third unit is 1.4 m from the first stop but 1.6 m from the moving centre (0.6, 0).
        QTest::newRow("moving centre decides")
            << std::vector<LiftUnit> { unitAt("L0", 0, 0), unitAt("L1", 1.2, 0), unitAt("L2", -0.2, 1.38564) }
            << QStringList { "L0+L1", "L2" };
        // The skipped unit must not use up an id: the remaining shaft is lift-0, which the id
        // check in liftShafts confirms.
        QTest::newRow("non-finite unit skipped without a number")
            << std::vector<LiftUnit> { { QStringLiteral("L0"), std::nan(""), kOriginLat, std::nullopt },
                   unitAt("L1", 50, 0), unitAt("L2", 50, 0) }
            << QStringList { "L1+L2" };
        QTest::newRow("empty") << std::vector<LiftUnit> {} << QStringList {};
    }
    void liftShafts()
    {
        QFETCH(std::vector<LiftUnit>, units);
        QFETCH(QStringList, shafts);
        // The last argument is the joining distance in metres: 1.2 m joins, 1.6 m from the centre
        // does not.
        const auto result = liftShaftsFromUnits(units, kOriginLon, kOriginLat, 1.5);
        QStringList got;
        for (size_t i = 0; i < result.size(); ++i) {
            QCOMPARE(result[i].id, QStringLiteral("lift-%1").arg(i));
            QStringList levels;
            for (const LiftStop &s : result[i].stops)
                levels << s.levelId;
            // Joining keeps the order of the stops, so the final comparison covers the number of
            // shafts, their order and the order of levels within each.
            got << levels.join(QLatin1Char('+'));
        }
        QCOMPARE(got, shafts);
    }

    void liftRadius_data()
    {
        QTest::addColumn<std::optional<double>>("area");
        QTest::addColumn<double>("radius");
        // The radius is that of a circle with the given area: 0.3 m² gives about 0.31 m, which is
        // raised to the 0.5 m minimum.
        QTest::newRow("tiny cabin floored") << std::optional<double>(0.3) << 0.5;
        QTest::newRow("12.566 m²") << std::optional<double>(12.566) << 2.0;
        QTest::newRow("no area") << std::optional<double>() << 1.0;
        // Zero counts as no area and gets the 1 m default, not the 0.5 m minimum.
        QTest::newRow("zero area") << std::optional<double>(0.0) << 1.0;
    }
    void liftRadius()
    {
        QFETCH(std::optional<double>, area);
        QFETCH(double, radius);
        const auto shafts = liftShaftsFromUnits({ unitAt("L0", 3, 4, area) }, kOriginLon, kOriginLat, 1.5);
        // A failed QCOMPARE returns from the test, so the indexing below is not reached with an
        // empty list.
        QCOMPARE(int(shafts.size()), 1);
        // 12.566 is 4π cut short, which makes the radius about 0.00003 m less than 2; the
        // tolerance leaves room for that.
        QVERIFY(std::abs(shafts[0].stops[0].radiusM - radius) < 1e-4);
        // Holds only while the grouping code uses the same metres per degree as unitAt. With
        // 111195 instead of 110574 for latitude, y would be off by about 2 cm.
        QVERIFY(std::abs(shafts[0].stops[0].x - 3) < 1e-6);
        QVERIFY(std::abs(shafts[0].stops[0].y - 4) < 1e-6);
    }
};

// Creates no application object, so tests added here cannot count on an event loop. The moc
// include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestFusionRecords)
#include "tst_fusionrecords.moc"
