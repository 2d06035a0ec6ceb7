// SPDX-License-Identifier: MIT
#include "bundlebuilder.h"
#include "positioning/positioningengine.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace qvn;

namespace {

/// The filter written the plain way: per point, a sum over ALL beacons in log space from
/// the raw per-pair tables, no precomputed sums, no lookup tables.
class NaiveLocalizer
{
public:
    // Starts from an even belief of 1/n for each point. The model is held by reference, so it must
    // be built first and outlive this object.
    NaiveLocalizer(const test::BundleBuilder &model)
        : m(model)
        , belief(size_t(model.n), 1.0 / model.n)
    {
    }

    // One filter step: spread the old belief through the transition matrix, score each point
    // against the window, then multiply and normalise. The result goes to post first because the
    // sums for later points still read the old belief.
    void step(const std::vector<BeaconReading> &readings, const std::vector<double> &weights)
    {
        const int n = m.n;
        // Keyed by beacon index, so a later reading of the same beacon overwrites the earlier one.
        // Readings of 0 dB or more and unknown keys (indexOf gives -1) are dropped, which leaves
        // those beacons counted as not heard.
        std::map<int, double> heard;
        for (const auto &r : readings) {
            const int j = int(m.meta.beacons.indexOf(r.key));
            if (r.rssi < 0 && j >= 0)
                heard[j] = r.rssi;
        }
        std::vector<double> post(static_cast<size_t>(n));
        std::vector<double> ll(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            double prior = 0;
            // Row i of the sparse matrix lists the points whose mass flows into i; its entries lie
            // from indptr[i] up to, but not including, indptr[i + 1].
            for (uint32_t k = m.indptr[size_t(i)]; k < m.indptr[size_t(i) + 1]; ++k)
                prior += belief[m.indices[k]] * double(m.data[k]);
            // With a uniformMix above 0, each point gets at least uniformMix / n, so a point whose
            // belief fell to zero can gain mass again.
            post[size_t(i)] = m.meta.uniformMix / n + (1 - m.meta.uniformMix) * prior;
            double sum = 0;
            for (int j = 0; j < m.b; ++j) {
                // The tables run beacon by beacon with n points each: for n = 37, beacon 2 at
                // point 5 is entry 2 * 37 + 5 = 79.
                const size_t p = size_t(j) * size_t(n) + size_t(i);
                // Beacons past the end of weights count with 1, so an empty vector means
                // unweighted; surplus weights are not read.
                const double w = size_t(j) < weights.size() ? weights[size_t(j)] : 1.0;
                const double logdet = m.logdet[p], logmiss = m.logmiss[p];
                // Each beacon is first scored as not heard, with its weight capped at 1. If it was
                // heard, the next block swaps that for the heard score: with w = 1, logmiss -1,
                // logdet -0.5 and a perfect match, -1 + 0.5 gives -0.5, which is logdet.
                double c = std::min(w, 1.0) * logmiss;
                if (const auto it = heard.find(j); it != heard.end()) {
                    // The clamp acts on the squared deviation, so one stray reading costs a point
                    // at most w * zClamp / 2.
                    const double z = (it->second - offset - m.mu[p]) / m.meta.sigmaDb;
                    c += w * ((logdet - logmiss) - 0.5 * std::min(m.meta.zClamp, z * z));
                }
                sum += c;
            }
            ll[size_t(i)] = sum;
        }
        // Taking off the largest sum makes the best point's factor exp(0) = 1. Without this,
        // strongly negative sums could underflow to zero at every point and leave nothing to
        // divide by.
        const double top = *std::max_element(ll.begin(), ll.end());
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += post[size_t(i)] *= std::exp(ll[size_t(i)] - top);
        for (int i = 0; i < n; ++i)
            belief[size_t(i)] = post[size_t(i)] / s;
    }

    const test::BundleBuilder &m;
    std::vector<double> belief;
    // Device offset in dB, taken off each reading before it is compared with the mean; a test must
    // change it together with the engine's.
    double offset = 0;
};

// Stops the whole program through qFatal if loading fails, since the QtTest check macros return
// without a value and do not fit a function that returns one.
LocalizerBundle::Ptr load(const test::BundleBuilder &builder, bool lut)
{
    const auto result = LocalizerBundle::load(builder.source(!lut, lut), QStringLiteral("mem"), lut);
    if (!result.bundle)
        qFatal("bundle did not load: %s", qPrintable(result.error->description()));
    return result.bundle;
}

// Draws 0 to b + 2 readings, so empty windows, repeated beacons and unknown keys can all turn up.
std::vector<BeaconReading> randomWindow(const test::BundleBuilder &model, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> count(0, model.b + 2);
    std::uniform_int_distribution<int> beacon(0, model.b); // b: a key the bundle does not know
    std::uniform_real_distribution<double> rssi(-100, -35);
    std::vector<BeaconReading> window;
    const int k = count(rng);
    for (int r = 0; r < k; ++r) {
        const int j = beacon(rng);
        // The first reading is 0.0, which the reference ignores, so a window of one reading holds
        // nothing usable. The others are rounded to quarter dB: -61.37 * 4 = -245.48 becomes -245,
        // hence -61.25.
        window.emplace_back(QStringLiteral("1:%1").arg(j + 1), r == 0 ? 0.0 : std::round(rssi(rng) * 4) / 4);
    }
    return window;
}

// The length may fall short of the beacon count or exceed it by up to two, which exercises both
// missing and surplus weights.
std::vector<double> randomWeights(const test::BundleBuilder &model, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> length(0, model.b + 2);
    std::uniform_real_distribution<double> weight(0, 1.5);
    std::vector<double> weights(size_t(length(rng)));
    // The first draw only decides whether the weight is zero (0.2 of 1.5, about 13 %); otherwise a
    // second draw sets it. Values above 1 reach the case where the not-heard weight is capped.
    for (double &w : weights)
        w = weight(rng) < 0.2 ? 0.0 : weight(rng);
    return weights;
}

// The length of b sets what is compared, so a must hold at least as many entries.
double maxDiff(std::span<const double> a, const std::vector<double> &b)
{
    double d = 0;
    for (size_t i = 0; i < b.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests build their own models and engines, so none depends on another.
class TestPositioningEngine : public QObject
{
    Q_OBJECT
private slots:
    void matchesNaiveReference_data()
    {
        QTest::addColumn<bool>("lut");
        QTest::addColumn<uint32_t>("seed");
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            QTest::addRow("full %u", seed) << false << seed;
            QTest::addRow("lut %u", seed) << true << seed;
        }
    }
    // Belief carries over from step to step, so comparing after each one shows the step at which
    // engine and reference first part.
    void matchesNaiveReference()
    {
        QFETCH(bool, lut);
        QFETCH(uint32_t, seed);
        test::BundleBuilder model;
        model.seed = seed;
        // The shape varies with the seed: seed 1 gives 37 points, 4 beacons and 2 levels, seed 6
        // gives 72 points, 9 beacons and 1 level.
        model.n = 30 + int(seed) * 7;
        model.b = 3 + int(seed);
        model.levels = 1 + int(seed % 3);
        model.build();
        PositioningEngine engine(load(model, lut));
        NaiveLocalizer naive(model);
        // Depends on the seed alone, so the full and lut rows of one seed see the same windows and
        // weights.
        std::mt19937 rng(seed * 7919);
        for (int s = 0; s < 8; ++s) {
            const auto window = randomWindow(model, rng);
            const auto weights = s % 2 ? randomWeights(model, rng) : std::vector<double> {};
            // Changing the offset after five steps checks that it takes effect in mid-run, on a
            // belief that is no longer uniform.
            if (s == 5) {
                engine.setDeviceOffsetDb(4.5);
                naive.offset = 4.5;
            }
            engine.step(window, weights);
            naive.step(window, weights);
            QVERIFY2(maxDiff(engine.belief(), naive.belief) <= 1e-12,
                qPrintable(QStringLiteral("step %1: %2").arg(s).arg(maxDiff(engine.belief(), naive.belief))));
        }
        QCOMPARE(engine.stepCount(), 8);
    }

    // One model written both ways: the LUT and the full tables hold the same numbers, so
    // every belief must come out the same to the last bit.
    void lutAndFullTablesAgree()
    {
        test::BundleBuilder model;
        model.n = 300;
        model.b = 12;
        model.levels = 3;
        model.build();
        PositioningEngine full(load(model, false));
        PositioningEngine lut(load(model, true));
        // Without this check the test would pass trivially if both engines had loaded the same
        // kind of table.
        QVERIFY(!full.bundle().usesLUT() && lut.bundle().usesLUT());
        std::mt19937 rng(99);
        for (int s = 0; s < 10; ++s) {
            const auto window = randomWindow(model, rng);
            const auto weights = s % 3 == 2 ? randomWeights(model, rng) : std::vector<double> {};
            const auto a = full.step(window, weights);
            const auto b = lut.step(window, weights);
            QCOMPARE(a, b);
            // std::equal compares the doubles exactly, whereas QCOMPARE on doubles allows a small
            // relative difference.
            QVERIFY(std::equal(full.belief().begin(), full.belief().end(), lut.belief().begin()));
        }
    }

    // A phone d dB off hears the bundle's beacons as a fingerprint whose means are all d dB
    // off: reading strengths and chances of hearing with the offset must give the beliefs of
    // that shifted fingerprint read without one.
    void hearingOffsetShiftsTheChanceOfHearing()
    {
        test::BundleBuilder model;
        model.lutSize = 110;
        model.build();
        test::BundleBuilder shifted = model; // the LUT itself does not depend on the means
        // The subtraction is done in int and narrowed back, so means must be -122 or higher to
        // stay within int8_t.
        for (int8_t &m : shifted.mu)
            m = int8_t(m - 6);
        PositioningEngine offset(load(model, true));
        // A reading of -70 against a mean of -64 becomes -70 + 6 + 64 = 0 dB off; the shifted mean
        // of -70 read without an offset gives 0 as well.
        offset.setDeviceOffsetDb(-6);
        offset.setHearingOffsetDb(-6.2); // whole dB, the LUT's rows
        PositioningEngine reference(load(shifted, true));
        std::mt19937 rng(5);
        for (int s = 0; s < 8; ++s) {
            const auto window = randomWindow(model, rng);
            const auto weights = s % 2 ? randomWeights(model, rng) : std::vector<double> {};
            offset.step(window, weights);
            reference.step(window, weights);
            QVERIFY2(maxDiff(offset.belief(),
                         std::vector<double>(reference.belief().begin(), reference.belief().end()))
                    < 1e-9,
                qPrintable(QString::number(s)));
        }
    }

    // A new whole dB of hearing offset gets its not-heard sums over as many steps as the
    // budget needs, and sums once built are kept: whatever the path, once a shift is applied
    // a step must give, to the last bit, the belief of an engine that built it in one go.
    void missSumsMatchFreshOnes_data()
    {
        QTest::addColumn<QList<double>>("offsets"); // one per step, the last kept until applied
        QTest::addColumn<int>("pairsPerStep");
        QTest::addColumn<double>("ahead"); // the offset said to be coming
        QTest::addColumn<int>("lateSteps"); // most steps taken after the last offset was set
        // NaN is passed when no coming offset is announced.
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QList<double> twoChanges { -2.2, -2.2, -2.2, -2.2, -2.2, -2.2, -5.3, -5.3, -5.3, -5.3, -5.3,
            -2.4 };
        // Rounded, these ask for -1, -2, -2, -3, -3, -4, -4 and 1, so the wanted shift keeps
        // moving.
        const QList<double> rising { -1.1, -1.6, -2.1, -2.6, -3.1, -3.6, -4.1, 0.7 };
        const QList<double> waitThenJump { -2.2, -2.2, -2.2, -2.2, -2.2, -2.2, -2.2, -2.2, -2.2, -5.3 };
        QTest::newRow("built at once") << QList<double> { -2.2, -5.3 } << (1 << 20) << none << 0;
        QTest::newRow("built over steps") << QList<double> { -2.2, -5.3 } << 50 << none << 100;
        QTest::newRow("back to a kept shift") << twoChanges << 50 << none << 100;
        QTest::newRow("moving on mid-build") << rising << 30 << none << 100;
        // With no late steps allowed, -5 must be applied in the very step that first asks for it,
        // after nine steps at -2 in which it could be prepared.
        QTest::newRow("prepared ahead") << waitThenJump << 50 << -5.3 << 0;
    }
    void missSumsMatchFreshOnes()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(int, pairsPerStep);
        QFETCH(double, ahead);
        QFETCH(int, lateSteps);
        test::BundleBuilder model;
        model.lutSize = 110;
        model.build();
        const auto bundle = load(model, true);
        PositioningEngine engine(bundle);
        engine.setMissSumPairsPerStep(size_t(pairsPerStep));
        engine.setHearingOffsetAheadDb(ahead);
        std::mt19937 rng(17);
        for (const double offset : offsets) {
            engine.setHearingOffsetDb(offset);
            engine.step(randomWindow(model, rng));
        }
        const int wanted = int(std::lround(offsets.back()));
        // The bound turns a build that does not finish into a failed comparison below instead of
        // an endless loop.
        for (int s = 0; s < lateSteps && engine.appliedHearingShift() != wanted; ++s)
            engine.step(randomWindow(model, rng));
        QCOMPARE(engine.appliedHearingShift(), wanted);

        PositioningEngine fresh(bundle);
        fresh.setHearingOffsetDb(offsets.back());
        const auto window = randomWindow(model, rng);
        const auto weights = randomWeights(model, rng);
        // Clears the belief gathered on the way, which the fresh engine lacks, so that only the
        // sums can make a difference.
        engine.reset();
        engine.step(window, weights);
        fresh.step(window, weights);
        // Confirms that the fresh engine reached the shift in a single step; otherwise the exact
        // comparison below would mean little.
        QCOMPARE(fresh.appliedHearingShift(), wanted);
        QVERIFY(std::equal(engine.belief().begin(), engine.belief().end(), fresh.belief().begin()));
    }

    void twoPointExample()
    {
        test::BundleBuilder m;
        m.n = 2;
        m.b = 1;
        m.levels = 1;
        m.build();
        // Set after build() so that these values replace the generated ones. Each matrix row holds
        // only its own point with weight 1, so without mixing the prior stays at one half each.
        m.meta.uniformMix = 0;
        m.mu = { -60, -72 };
        m.logdet = { -0.5f, -0.5f };
        m.logmiss = { -1.0f, -1.0f };
        m.indptr = { 0, 1, 2 };
        m.indices = { 0, 1 };
        m.data = { 1.0f, 1.0f };
        PositioningEngine engine(load(m, false));
        engine.step(std::vector<BeaconReading> { { QStringLiteral("1:1"), -60.0 } });
        // Point 0 matches exactly, while point 1 has a capped squared deviation of 4, and half of
        // that is the exponent 2. The beliefs are therefore about 0.881 and 0.119.
        const double e2 = std::exp(-2.0);
        QVERIFY(std::fabs(engine.belief()[0] - 1 / (1 + e2)) < 1e-15);
        QVERIFY(std::fabs(engine.belief()[1] - e2 / (1 + e2)) < 1e-15);

        // A reading of −70 with a device offset of 5 is evaluated as −75.
        PositioningEngine offset(engine.bundlePtr()), plain(engine.bundlePtr());
        offset.setDeviceOffsetDb(5);
        offset.step(std::vector<BeaconReading> { { QStringLiteral("1:1"), -70.0 } });
        plain.step(std::vector<BeaconReading> { { QStringLiteral("1:1"), -75.0 } });
        QVERIFY(std::equal(offset.belief().begin(), offset.belief().end(), plain.belief().begin()));
        // Of two readings with one key only the later counts.
        PositioningEngine twice(engine.bundlePtr());
        twice.step(std::vector<BeaconReading> {
            { QStringLiteral("1:1"), -40.0 }, { QStringLiteral("1:1"), -75.0 } });
        QVERIFY(std::equal(twice.belief().begin(), twice.belief().end(), plain.belief().begin()));
    }

    void estimateRules()
    {
        test::BundleBuilder m;
        m.n = 4;
        m.b = 1;
        m.levels = 2; // points 0, 2 on slot 0; 1, 3 on slot 1
        m.build();
        // Stored as x, y pairs: slot 0 has (0, 0) and (3, 4), slot 1 has (10, 0) and (10, 1).
        m.points = { 0, 0, 10, 0, 3, 4, 10, 1 };
        m.meta.levels.removeLast(); // slot 1 unnamed
        PositioningEngine engine(load(m, true));
        for (double p : engine.belief())
            QCOMPARE(p, 0.25);
        // Equal masses: lowest slot; equal beliefs: lowest index; both points within 6 m.
        auto e = engine.estimate();
        QCOMPARE(e.levelId, QStringLiteral("B1.L0"));
        QCOMPARE(e.levelProbability, 0.5);
        // The mean of (0, 0) and (3, 4), which lie 5 m apart; each is 2.5 m from it, hence the
        // spread.
        QCOMPARE(e.x, 1.5);
        QCOMPARE(e.y, 2.0);
        QCOMPARE(e.spreadM, 2.5);
        QCOMPARE(e.building, QStringLiteral("B1"));
        const auto [lon, lat] = engine.bundle().frame().toLonLat(1.5, 2.0);
        QCOMPARE(e.lon, lon);
        QCOMPARE(e.lat, lat);

        // The remaining two beliefs of 0.25 must be scaled back to a sum of 1, which the level
        // probability of 1.0 below shows.
        engine.transformBelief([](std::span<double> b) {
            b[0] = 0;
            b[2] = 0;
        });
        e = engine.estimate();
        // A slot without a name is reported by its number after the building.
        QCOMPARE(e.levelId, QStringLiteral("B1.1"));
        QCOMPARE(e.levelProbability, 1.0);
        QCOMPARE(e.x, 10.0);
        QCOMPARE(e.y, 0.5);

        // An all-zero belief cannot be normalised, so the engine must return to the uniform one.
        engine.transformBelief([](std::span<double> b) { std::fill(b.begin(), b.end(), 0.0); });
        for (double p : engine.belief())
            QCOMPARE(p, 0.25);
    }

    // With equal beliefs the anchor is point 0. Radius 0 shuts out even the point half a metre
    // away, but the anchor must still count itself.
    void zeroRadiusGivesTheAnchor()
    {
        test::BundleBuilder m;
        m.n = 3;
        m.b = 1;
        m.levels = 1;
        m.build();
        m.points = { 1, 2, 1.5, 2, 9, 9 };
        m.meta.estRadiusM = 0;
        PositioningEngine engine(load(m, true));
        const auto e = engine.estimate();
        QCOMPARE(e.x, 1.0);
        QCOMPARE(e.y, 2.0);
        QCOMPARE(e.spreadM, 0.0);
    }

    void resetKeepsTheOffset()
    {
        test::BundleBuilder m;
        m.build();
        PositioningEngine engine(load(m, true));
        engine.setDeviceOffsetDb(3);
        engine.step(std::vector<BeaconReading> { { QStringLiteral("1:2"), -61.0 } });
        // A window without readings is a step too, so reset() has more than one step to undo.
        engine.step({});
        engine.reset();
        QCOMPARE(engine.stepCount(), 0);
        QCOMPARE(engine.deviceOffsetDb(), 3.0);
        for (double p : engine.belief())
            QCOMPARE(p, 1.0 / m.n);
    }

    // A NaN weight poisons the whole window; the belief falls back to uniform instead of NaN.
    void unexplainableWindowResets()
    {
        test::BundleBuilder m;
        m.build();
        PositioningEngine engine(load(m, false));
        // Covers only the first beacon, the one heard here. Its term enters the score of every
        // point, so no finite total is left to normalise by.
        const std::vector<double> weights { std::nan("") };
        engine.step(std::vector<BeaconReading> { { QStringLiteral("1:1"), -50.0 } }, weights);
        for (double p : engine.belief())
            QCOMPARE(p, 1.0 / m.n);
    }
};

QTEST_GUILESS_MAIN(TestPositioningEngine)
#include "tst_positioningengine.moc"
