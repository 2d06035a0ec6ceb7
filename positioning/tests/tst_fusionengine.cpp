// SPDX-License-Identifier: MIT
#include "corridorbundle.h"
#include "positioning/fusionengine.h"
#include "positioning/memorybundlesource.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace qvn;
using qvn::test::CorridorBundle;

namespace {

constexpr double kT0 = 1767261600;

// Walks east along the corridor of `slot` at 1.2 m/s for `seconds`, one scan a second,
// with accelerometer steps and a compass heading in the samples of every batch; the phone
// hears `gainDb` stronger than the survey phone.
std::vector<FusedEstimate> walk(FusionEngine &engine, const CorridorBundle &building, int slot, int seconds,
    uint32_t seed, double t0 = kT0, double x0 = 2, double gainDb = 0)
{
    std::mt19937 rng(seed);
    std::vector<FusedEstimate> out;
    for (int s = 1; s <= seconds; ++s) {
        std::vector<FusionSample> samples;
        for (int k = 0; k < 25; ++k) {
            const double t = t0 + s - 1 + k * 0.04;
            samples.push_back(FusionSample::accel(t, 1.5 * std::sin(2 * M_PI * 1.7 * (t - t0))));
            if (k % 5 == 0)
                samples.push_back(FusionSample::heading(t, 90, 10));
        }
        const double x = std::min(x0 + 1.2 * s, double(building.lengthM));
        const auto readings = building.readings(x, 0, slot, rng, 2.0, gainDb);
        if (auto e = engine.addScan(t0 + s, readings, samples))
            out.push_back(*e);
    }
    return out;
}

} // namespace

class TestFusionEngine : public QObject
{
    Q_OBJECT
private slots:
    // Level indexes 0 and 2: slot 2 must show as its own level, never as the level that a
    // sorted list would put in position 1.
    void levelSlotsWithGaps_data()
    {
        QTest::addColumn<std::vector<int>>("indexes");
        QTest::addColumn<int>("walkSlot");
        QTest::addColumn<QString>("expectedLevel");
        QTest::newRow("contiguous, upper") << std::vector<int> { 0, 1 } << 1 << "T.1";
        QTest::newRow("gap, upper") << std::vector<int> { 0, 2 } << 2 << "T.2";
        QTest::newRow("gap, lower") << std::vector<int> { 0, 2 } << 0 << "T.G";
    }
    void levelSlotsWithGaps()
    {
        QFETCH(std::vector<int>, indexes);
        QFETCH(int, walkSlot);
        QFETCH(QString, expectedLevel);
        CorridorBundle building;
        building.levelIndexes = indexes;
        const auto bundle = building.build();
        QVERIFY(bundle);
        FusionEngine engine(bundle);
        QCOMPARE(int(engine.levelIdList().size()), indexes.back() + 1);
        const auto out = walk(engine, building, walkSlot, 12, 3);
        QVERIFY(!out.empty());
        QCOMPARE(out.back().levelId, std::optional(expectedLevel));
        QCOMPARE(out.back().raw->levelId, expectedLevel);
        QCOMPARE(engine.estimateOnLevel(walkSlot).levelId, expectedLevel);
        QVERIFY(engine.estimateOnLevel(walkSlot).levelProbability > 0.9);
        if (indexes == std::vector<int> { 0, 2 })
            QCOMPARE(engine.levelIdList()[1], QStringLiteral("T.1")); // unnamed slot: building.slot
    }

    void withoutLocalizer()
    {
        FusionEngine engine(LocalizerBundle::Ptr {});
        const std::vector<BeaconReading> readings { { QStringLiteral("7:1"), -60 } };
        QVERIFY(!engine.addScan(kT0, readings));
        QVERIFY(!engine.environment());
        const auto first = engine.addGps(kT0 + 1, 46.95, 7.44, 5);
        QVERIFY(first);
        QCOMPARE(first->source, FusionSource::Gps);
        QCOMPARE(first->environment, FusionEnvironment::Outdoor);
        QCOMPARE(first->x, 0.0); // the first fix is the origin
        QCOMPARE(first->lat, 46.95);
        QVERIFY(!first->levelId);
        QCOMPARE(first->accuracyM, 5.0);
        const auto second = engine.addGps(kT0 + 2, 46.95 + 10 / 110574.0, 7.44, 5);
        QVERIFY(second && second->y > 0 && second->y <= 10);
        QVERIFY(!engine.addGps(kT0 + 3, std::nan(""), 7.44, 5));
        QVERIFY(!engine.addGps(kT0 + 3, 46.95, 7.44, 0));
        QVERIFY(!engine.addGps(kT0 + 3, 46.95, 7.44, 150)); // worse than 100 m
    }

    // Outdoors the scan hands back the GPS output; a caller that compares with the last
    // output it reported must still see every new GPS output as new.
    void outdoorOutputIsPublished()
    {
        CorridorBundle building;
        const auto bundle = building.build();
        FusionEngine engine(bundle);
        double lastReported = -std::numeric_limits<double>::infinity();
        int published = 0;
        for (const FusedEstimate &e : walk(engine, building, 0, 10, 5)) {
            QVERIFY(e.t > lastReported);
            lastReported = e.t;
            ++published;
        }
        QCOMPARE(published, 10);
        QCOMPARE(engine.environment(), std::optional(EnvGate::State::Indoor));
        // 120 m north of the building, good fixes every second, no beacons.
        const double lat = bundle->meta().origin.lat + 120 / 110574.0;
        const double lon = bundle->meta().origin.lon;
        int outdoorPublished = 0;
        double lastY = 0;
        for (int s = 11; s <= 60; ++s) {
            const std::vector<FusionSample> samples { FusionSample::gps(kT0 + s - 0.5, lat, lon, 5) };
            const auto scan = engine.addScan(kT0 + s, {}, samples);
            const auto fresh = engine.estimateNewerThan(lastReported);
            QVERIFY2(fresh, qPrintable(QString::number(s)));
            lastReported = fresh->t;
            if (fresh->environment == FusionEnvironment::Outdoor) {
                ++outdoorPublished;
                QCOMPARE(fresh->source, FusionSource::Gps);
                QVERIFY(!fresh->levelId);
                // Gliding from the building towards the fixes.
                QVERIFY(fresh->y >= lastY - 0.5 && fresh->y < 123);
                lastY = fresh->y;
                // Carried over by the outdoor scan, with the fix's own time.
                QCOMPARE(scan->t, kT0 + s - 0.5);
            }
        }
        QCOMPARE(engine.environment(), std::optional(EnvGate::State::Outdoor));
        QVERIFY(outdoorPublished >= 20);
        QVERIFY(std::abs(lastY - 120) < 3);
        QVERIFY(!engine.estimateNewerThan(lastReported)); // nothing new without input
    }

    // Switching between the beacons and GPS (a user leaving or entering the building) moves
    // the shown position to the other source's position, which it has known for seconds, at
    // a glide under 5 m a second instead of in one jump of tens of metres; also when the two
    // lie a hundred metres apart (a localizer estimate in the far wing while the user stands
    // outside, or GPS fixes that have the user elsewhere): the next inputs may well show the
    // far one wrong, and a jump would have shown it at once.
    void switchingSourcesGlides_data()
    {
        QTest::addColumn<bool>("leaving");
        QTest::addColumn<double>("northM");
        QTest::newRow("leaving: beacons, then GPS 40 m north") << true << 40.0;
        QTest::newRow("entering: GPS 40 m north, then beacons") << false << 40.0;
        QTest::newRow("leaving: beacons, then GPS 120 m north") << true << 120.0;
        QTest::newRow("entering: GPS 120 m north, then beacons") << false << 120.0;
    }
    void switchingSourcesGlides()
    {
        QFETCH(bool, leaving);
        QFETCH(double, northM);
        CorridorBundle building;
        const auto bundle = building.build();
        FusionEngine engine(bundle);
        const auto [lon, lat] = bundle->frame().toLonLat(20, northM);
        std::mt19937 rng(9);
        double lastReported = -std::numeric_limits<double>::infinity();
        std::vector<FusedEstimate> shown;
        for (int s = 1; s <= 60; ++s) {
            // Leaving: beacons for 15 s, then only GPS; entering: the other way round.
            const bool outside = leaving ? s > 15 : s <= 15;
            std::vector<FusionSample> samples;
            if (outside)
                samples.push_back(FusionSample::gps(kT0 + s - 0.5, lat, lon, 4));
            const auto readings = outside ? std::vector<BeaconReading> {} : building.readings(20, 0, 0, rng);
            engine.addScan(kT0 + s, readings, samples);
            if (const auto fresh = engine.estimateNewerThan(lastReported)) {
                lastReported = fresh->t;
                shown.push_back(*fresh);
            }
        }
        int switches = 0;
        for (size_t k = 1; k < shown.size(); ++k) {
            const double d = std::hypot(shown[k].x - shown[k - 1].x, shown[k].y - shown[k - 1].y);
            QVERIFY2(d < 5, qPrintable(QStringLiteral("%1 m at %2 s").arg(d).arg(shown[k].t - kT0)));
            switches += shown[k].environment != shown[k - 1].environment;
        }
        QCOMPARE(switches, 1);
        // And it gets there.
        const FusedEstimate &last = shown.back();
        QCOMPARE(last.environment, leaving ? FusionEnvironment::Outdoor : FusionEnvironment::Indoor);
        QVERIFY(std::hypot(last.x - 20, last.y - (leaving ? northM : 0)) < 4);
    }

    // A phone that starts inside often gets a first GPS fix of tens of metres before the first
    // beacon window: the beacons then place the dot at once instead of letting it glide there
    // from the vague fix.
    void vagueFirstFixDoesNotGlide_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("glides");
        QTest::newRow("fix claiming 60 m: at the beacons at once") << 60.0 << false;
        QTest::newRow("fix claiming 6 m: glides") << 6.0 << true;
    }
    void vagueFirstFixDoesNotGlide()
    {
        QFETCH(double, accuracy);
        QFETCH(bool, glides);
        CorridorBundle building;
        const auto bundle = building.build();
        FusionEngine engine(bundle);
        const auto [lon, lat] = bundle->frame().toLonLat(20, 50);
        const auto first = engine.addGps(kT0, lat, lon, accuracy);
        QVERIFY(first && first->source == FusionSource::Gps);
        std::mt19937 rng(3);
        const auto readings = building.readings(20, 0, 0, rng);
        const auto scan = engine.addScan(kT0 + 1, readings);
        QVERIFY(scan && scan->environment == FusionEnvironment::Indoor);
        const double fromBeacons = std::hypot(scan->x - 20, scan->y);
        QVERIFY2(glides ? fromBeacons > 40 : fromBeacons < 5, qPrintable(QString::number(fromBeacons)));
    }

    // GPS indoors: blended only where the beacons are weak, ignored where they are strong,
    // and taking over (outdoor output) once the beacons are stale.
    void gpsIndoors_data()
    {
        QTest::addColumn<int>("heard"); // readings kept per scan (strongest first), -1 all
        QTest::addColumn<double>("delayS"); // fix time after the last scan
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<QString>("expected"); // "" no output, else the output's source
        QTest::newRow("many beacons heard: ignored") << -1 << 0.5 << 15.0 << "";
        QTest::newRow("two beacons heard: blended") << 2 << 0.5 << 15.0 << "fused";
        QTest::newRow("two heard but worse than 20 m: ignored") << 2 << 0.5 << 25.0 << "";
        QTest::newRow("accuracy 0: ignored") << 2 << 0.5 << 0.0 << "";
        QTest::newRow("beacons stale: GPS output") << -1 << 11.0 << 30.0 << "gps";
        QTest::newRow("beacons stale, worse than 100 m: ignored") << -1 << 11.0 << 120.0 << "";
    }
    void gpsIndoors()
    {
        QFETCH(int, heard);
        QFETCH(double, delayS);
        QFETCH(double, accuracy);
        QFETCH(QString, expected);
        CorridorBundle building;
        const auto bundle = building.build();
        FusionEngine engine(bundle);
        std::mt19937 rng(6);
        double t = kT0;
        for (int s = 0; s < 8; ++s) {
            auto readings = building.readings(20, 0, 0, rng);
            std::sort(readings.begin(), readings.end(),
                [](const auto &a, const auto &b) { return a.rssi > b.rssi; });
            if (heard >= 0 && int(readings.size()) > heard)
                readings.resize(size_t(heard));
            t += 1;
            QVERIFY(engine.addScan(t, readings));
        }
        const auto [lon, lat] = bundle->frame().toLonLat(21, 0);
        const auto out = engine.addGps(t + delayS, lat, lon, accuracy);
        QCOMPARE(out.has_value(), !expected.isEmpty());
        if (!out)
            return;
        QCOMPARE(fusionSourceName(out->source), expected);
        const bool gps = expected == QLatin1String("gps");
        QCOMPARE(out->environment, gps ? FusionEnvironment::Outdoor : FusionEnvironment::Indoor);
        QCOMPARE(out->levelId.has_value(), !gps);
        QCOMPARE(out->raw.has_value(), !gps);
        if (gps) {
            // Near, but the gate measures only fixes it accepts (accuracy ≤ 8 m).
            QCOMPARE(out->nearBuilding, std::nullopt);
            QCOMPARE(out->accuracyM, 30.0);
            // The next usable scan takes over again from the beacons.
            const auto back = engine.addScan(t + delayS + 1, building.readings(20, 0, 0, rng));
            QVERIFY(back);
            QCOMPARE(back->environment, FusionEnvironment::Indoor);
            QVERIFY(back->levelId.has_value());
            QVERIFY(std::abs(back->x - 20) < 4);
        }
    }

    // Entering lift mode needs two signs; with a live barometer vertical motion is one of them.
    void liftEntry_data()
    {
        QTest::addColumn<bool>("withLifts");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("barometer"); // "none", "still", "rising"
        QTest::addColumn<bool>("enters");
        QTest::newRow("near alone: no entry") << true << false << "none" << false;
        QTest::newRow("near and hint, no barometer: entry") << true << true << "none" << true;
        QTest::newRow("still barometer vetoes near and hint") << true << true << "still" << false;
        QTest::newRow("rising barometer and near: entry") << true << false << "rising" << true;
        QTest::newRow("no lifts: never") << false << true << "rising" << false;
    }
    void liftEntry()
    {
        QFETCH(bool, withLifts);
        QFETCH(bool, hint);
        QFETCH(QString, barometer);
        QFETCH(bool, enters);
        CorridorBundle building;
        FusionEngine engine(building.build());
        if (withLifts)
            engine.setLifts({ { QStringLiteral("lift-0"),
                { { QStringLiteral("T.G"), 10, 0, 1.0 }, { QStringLiteral("T.1"), 10, 0, 1.0 } } } });
        std::mt19937 rng(12);
        std::normal_distribution<double> jitter(0, 0.05);
        int enteredAt = -1;
        for (int s = 1; s <= 20; ++s) {
            const double t = kT0 + s;
            if (s == 12)
                engine.setLiftHint(hint);
            std::vector<FusionSample> samples;
            for (int k = 0; k < 25; ++k)
                samples.push_back(FusionSample::accel(t - 1 + k * 0.04, jitter(rng))); // standing: no steps
            if (barometer != QLatin1String("none")) {
                for (double dt : { 0.0, 0.5 }) {
                    const double rise
                        = barometer == QLatin1String("rising") && s >= 12 ? (s - 12 + dt) * 1.0 : 0.0;
                    samples.push_back(FusionSample::altitude(t - 1 + dt, rise));
                }
            }
            const auto out = engine.addScan(t, building.readings(10, 0, 0, rng), samples);
            QVERIFY(out);
            if (engine.inLiftMode() && enteredAt < 0) {
                enteredAt = s;
                QVERIFY(out->inLift);
                QCOMPARE(out->accuracyM, 5.0); // max(1.5, liftAccM)
                QVERIFY(std::hypot(out->x - 10, out->y) < 1.5); // held at the stop
            }
        }
        QCOMPARE(enteredAt > 0, enters);
        QCOMPARE(engine.liftEntries(), enters ? 1 : 0);
        if (enters)
            QVERIFY(enteredAt >= 12);
    }

    // With no beacons, an identity transition and no uniform mix, a scan leaves the belief as
    // the step shift made it: the mixture's shares land on walkable points of the same level.
    void beliefShift_data()
    {
        QTest::addColumn<double>("headingDeg");
        QTest::addColumn<std::vector<double>>("expected"); // belief per point after one step
        // Points: 0 centre, 1 north, 2 north-east at 30°, 3 north-west at 30°, 4 north on level 1.
        QTest::newRow("north: 50 % on, 15 % each side, 20 % stays")
            << 0.0 << std::vector<double> { 0.2, 0.5, 0.15, 0.15, 0 };
        // South: no walkable point of the level lies strictly within 1 m of any landing but
        // the source itself, so everything stays; the level-1 point never gets mass.
        QTest::newRow("south: shares without a landing stay put")
            << 180.0 << std::vector<double> { 1, 0, 0, 0, 0 };
    }
    void beliefShift()
    {
        QFETCH(double, headingDeg);
        QFETCH(std::vector<double>, expected);
        const double c30 = std::cos(M_PI / 6);
        const std::vector<float> points { 0, 0, 0, 1, 0.5f, float(c30), -0.5f, float(c30), 0, 1 };
        const std::vector<uint8_t> level { 0, 0, 0, 0, 1 };
        const std::vector<uint32_t> indptr { 0, 1, 2, 3, 4, 5 }, indices { 0, 1, 2, 3, 4 };
        const std::vector<float> data { 1, 1, 1, 1, 1 }, lut(4, -1.0f);
        LocalizerMeta meta;
        meta.building = QStringLiteral("S");
        meta.origin = { 7.4386, 46.9511 };
        meta.levels = { { QStringLiteral("S.0"), 0, std::nullopt, std::nullopt },
            { QStringLiteral("S.1"), 1, std::nullopt, std::nullopt } };
        meta.nPoints = 5;
        meta.nBeacons = 0;
        meta.uniformMix = 0;
        meta.lut
            = LocalizerMeta::LUT { { QStringLiteral("a.f32"), QStringLiteral("b.f32") }, std::nullopt, 4 };
        auto bytes = [](const auto &v) {
            return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * sizeof(v[0])));
        };
        MemoryBundleSource source;
        source.setFile(QStringLiteral("meta.json"), meta.encode());
        source.setFile(QStringLiteral("points.f32"), bytes(points));
        source.setFile(QStringLiteral("level.u8"), bytes(level));
        source.setFile(QStringLiteral("mu.i8"), QByteArray());
        source.setFile(QStringLiteral("T_indptr.u32"), bytes(indptr));
        source.setFile(QStringLiteral("T_indices.u32"), bytes(indices));
        source.setFile(QStringLiteral("T_data.f32"), bytes(data));
        source.setFile(QStringLiteral("a.f32"), bytes(lut));
        source.setFile(QStringLiteral("b.f32"), bytes(lut));
        const auto loaded = LocalizerBundle::load(source, QStringLiteral("memory"), true);
        QVERIFY2(loaded.bundle, qPrintable(loaded.error ? loaded.error->description() : QString()));
        auto localizer = std::make_unique<PositioningEngine>(loaded.bundle);
        localizer->transformBelief([](std::span<double> b) {
            std::fill(b.begin(), b.end(), 0.0);
            b[0] = 1;
        });
        FusionOptions options;
        options.stepLengthM = 1.0;
        FusionEngine engine(std::move(localizer), options);
        // A reading of a beacon the bundle does not know: heard (so the beacons are fresh),
        // but no evidence for the localizer.
        const std::vector<BeaconReading> stranger { { QStringLiteral("99:1"), -60 } };
        QVERIFY(engine.addScan(kT0, stranger));
        QCOMPARE(engine.engine()->belief()[0], 1.0); // the first scan has nothing to shift
        engine.addHeading(kT0 + 0.5, headingDeg, 5);
        engine.addSteps(kT0 + 0.6, 1);
        QVERIFY(engine.addScan(kT0 + 1, stranger));
        const auto belief = engine.engine()->belief();
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(belief[i] - expected[i]) < 1e-12,
                qPrintable(QStringLiteral("point %1: %2").arg(i).arg(belief[i])));
    }

    void samplesSplitAtHalfASecond_data()
    {
        QTest::addColumn<double>("headingAt");
        QTest::addColumn<bool>("seenByScan");
        QTest::newRow("100.4 before the scan") << 0.4 << true;
        QTest::newRow("100.5 before the scan") << 0.5 << true;
        QTest::newRow("100.6 after the scan") << 0.6 << false;
    }
    void samplesSplitAtHalfASecond()
    {
        QFETCH(double, headingAt);
        QFETCH(bool, seenByScan);
        CorridorBundle building;
        FusionEngine engine(building.build());
        std::mt19937 rng(1);
        const double t = kT0 + 100;
        const std::vector<FusionSample> samples { FusionSample::heading(t + headingAt, 45, 5) };
        const auto out = engine.addScan(t, building.readings(10, 0, 0, rng), samples);
        QVERIFY(out);
        QCOMPARE(out->heading.has_value(), seenByScan);
        if (seenByScan)
            QVERIFY(std::abs(*out->heading - 45) < 1e-9);
        QCOMPARE(engine.estimate()->t, t);
    }

    void outputSpeedIsLimited()
    {
        CorridorBundle building;
        FusionEngine engine(building.build());
        const auto out = walk(engine, building, 0, 30, 9);
        QCOMPARE(int(out.size()), 30);
        for (size_t k = 1; k < out.size(); ++k) {
            const double d = std::hypot(out[k].x - out[k - 1].x, out[k].y - out[k - 1].y);
            QVERIFY2(d <= 2.5 * (out[k].t - out[k - 1].t) + 1e-9, qPrintable(QString::number(k)));
            QCOMPARE(out[k].source, FusionSource::Fused);
        }
        // Tracking a noiseless model, the shown position stays near the walker.
        const double truth = std::min(2 + 1.2 * 30, 40.0);
        QVERIFY2(std::abs(out.back().x - truth) < 4, qPrintable(QString::number(out.back().x)));
    }

    void nonFiniteInputsChangeNothing()
    {
        CorridorBundle building;
        FusionEngine engine(building.build());
        const double nan = std::numeric_limits<double>::quiet_NaN();
        engine.addAltitude(kT0, nan);
        engine.addHeading(kT0, nan, 5);
        engine.addHeading(kT0, 90, 75); // accuracy outside [0, 60]
        engine.addAccel(kT0, nan);
        QVERIFY(!engine.addGps(kT0, nan, nan, nan));
        std::mt19937 rng(2);
        const auto out = engine.addScan(kT0 + 1, building.readings(5, 0, 0, rng));
        QVERIFY(out);
        QVERIFY(std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->accuracyM));
        QVERIFY(!out->heading);
        // A window without a usable time hands back the last output and changes nothing.
        const auto again = engine.addScan(nan, building.readings(5, 0, 0, rng));
        QCOMPARE(again, out);
        engine.addAccel(nan, 1.0);
        engine.addSteps(nan, 3);
        engine.addPedometer(nan, 10);
        const auto next = engine.addScan(kT0 + 2, building.readings(6, 0, 0, rng));
        QVERIFY(next && std::isfinite(next->x) && next->t == kT0 + 2);
    }

    void inconsistentBeaconLosesWeight()
    {
        CorridorBundle building;
        FusionEngine engine(building.build());
        walk(engine, building, 0, 8, 4);
        QVERIFY(engine.estimate() && engine.estimate()->accuracyM <= 8);
        std::mt19937 rng(4);
        auto readings = building.readings(10, 0, 0, rng);
        // Beacon 7:5 hangs at x = 40; it now reads as if it were next to the phone.
        for (BeaconReading &r : readings) {
            if (r.key == QStringLiteral("7:5"))
                r.rssi = -40;
        }
        const double before = engine.beaconWeights()[4];
        QCOMPARE(before, 1.0);
        const double t = engine.estimate()->t + 1;
        engine.addScan(t, readings);
        QCOMPARE(engine.beaconWeights()[4], 0.8);
        QCOMPARE(engine.beaconWeights()[0], 1.0);
        engine.reset();
        QCOMPARE(engine.beaconWeights()[4], 0.8); // weights survive a reset
    }

    void aWeakPhoneIsLearnt()
    {
        CorridorBundle building;
        FusionEngine engine(building.build());
        walk(engine, building, 0, 40, 5, kT0, 2, -7);
        const double learnt = engine.gainOffset().offsetDb();
        QVERIFY2(std::abs(learnt + 7) <= 1.5, qPrintable(QString::number(learnt)));
        // The localizer reads the windows with it (and the margin for losses beyond the gain).
        QVERIFY(engine.engine()->deviceOffsetDb() <= learnt);
        // and hears with it: a weak phone misses the far beacons more often.
        QCOMPARE(engine.engine()->hearingOffsetDb(), engine.engine()->deviceOffsetDb());
        engine.reset();
        QCOMPARE(engine.gainOffset().offsetDb(), learnt); // the phone stays the same
    }

    // A large bundle needs more than one step to prepare a new whole dB of hearing offset;
    // told where the learnt gain is heading, the localizer has it ready when it comes.
    void aLearntGainIsAppliedOnTime()
    {
        CorridorBundle building;
        auto owned = std::make_unique<PositioningEngine>(building.build());
        const LocalizerBundle &bundle = owned->bundle();
        owned->setMissSumPairsPerStep(size_t(bundle.n()) * size_t(bundle.b()) / 2 + 1); // two steps a dB
        FusionEngine engine(std::move(owned));
        int changes = 0;
        for (int s = 0; s < 40; ++s) {
            const int wanted = int(std::lround(engine.engine()->hearingOffsetDb()));
            changes += wanted != engine.engine()->appliedHearingShift();
            walk(engine, building, 0, 1, uint32_t(7 + s), kT0 + s, 2 + 1.2 * s, -7);
            QCOMPARE(engine.engine()->appliedHearingShift(), wanted);
        }
        QVERIFY(changes >= 4);
    }

    void sameInputsSameOutputs()
    {
        CorridorBundle building;
        const auto bundle = building.build();
        auto run = [&] {
            FusionEngine engine(bundle);
            std::string text;
            for (const FusedEstimate &e : walk(engine, building, 1, 25, 8))
                text += e.toJson().dump() + '\n';
            return text;
        };
        const std::string first = run();
        QVERIFY(!first.empty());
        QCOMPARE(run(), first);
    }
};

QTEST_APPLESS_MAIN(TestFusionEngine)
#include "tst_fusionengine.moc"
