// SPDX-License-Identifier: MIT
// Hot/cold guidance: smoothing, peak and misses, sector learning, trend and advice, and a
// walker who follows the advice through a grid of corridors towards a beacon.
#include "hunt/engine/beaconhotcold.h"

#include <QtTest>
#include <cmath>
#include <random>

using namespace qvn;

using Kind = BeaconHotCold::Advice::Kind;
using Sample = BeaconHotCold::Sample;

namespace {

/// A tracker with two samples `dt` apart: `steps` walked and the average moved by `rise`.
BeaconHotCold twoSamples(double dt, qint64 steps, double rise)
{
    // The fields are set directly and not through update(), so the age, the steps and the rise are
    // exact and no smoothing mixes in.
    BeaconHotCold hc;
    hc.samples = { Sample { 100, -80, 0, {} }, Sample { 100 + dt, -80 + rise, steps, {} } };
    // The current average repeats the newest sample's value, which makes the change since the
    // older sample exactly `rise`.
    hc.ema = -80 + rise;
    return hc;
}

/// A walker in a grid of corridors (every 12 m, 48 × 36 m) who hears one beacon through
/// log-distance path loss with 4 dB of noise and either follows the advice or walks at random.
class CorridorWalk
{
    // Together with the one at x = 0 this makes five corridors, at 0, 12, 24, 36 and 48 m; the
    // rows likewise lie at y = 0, 12, 24 and 36.
    static constexpr size_t kColumns = 4; ///< corridors running north, beyond the one at x = 0
    static constexpr size_t kRows = 3;
    static constexpr double kWidth = 12.0 * kColumns;
    static constexpr double kHeight = 12.0 * kRows;

public:
    explicit CorridorWalk(unsigned seed)
        : m_rng(seed)
    {
        m_x = 0;
        m_y = 12.0 * double(pick(kRows + 1));
        // Headings are compass degrees: 90 walks towards greater x and 0 towards greater y. The
        // code compares them with ==, so they must stay exact multiples of 90.
        m_heading = 90;
        // The beacon hangs on a corridor away from the west end.
        if (pick(2) == 0) {
            // On a row: y is one of the four rows and x lies anywhere from 24 m on, so the walker
            // starts at least 24 m away.
            m_bx = uniform(24, kWidth);
            m_by = 12.0 * double(pick(kRows + 1));
        } else {
            // On a column: pick() gives 0 to 2, so x is 24, 36 or 48.
            m_bx = 24 + 12.0 * double(pick(kColumns - 1));
            m_by = uniform(0, kHeight);
        }
    }

    /// Whether the walker came within 3 m of the beacon within `windows` scan windows.
    bool run(int windows, bool followAdvice)
    {
        BeaconHotCold hc;
        for (int w = 0; w < windows; ++w) {
            if (distance() <= 3)
                return true;
            // Gives -59 at 1 m and -81 at 10 m before noise. The floor of 0.5 m keeps the
            // logarithm finite on top of the beacon. At the longest distance in the grid, 60 m,
            // the mean is about -98, so noise can push it past the limit below.
            const double rssi = -59 - 22 * std::log10(std::max(distance(), 0.5)) + noise();
            // A signal of -100 or weaker is passed as a missed window. The clock advances one
            // second per window.
            hc.update(rssi > -100 ? std::optional(rssi) : std::nullopt, m_steps, m_heading, 1000.0 + w);
            if (followAdvice)
                react(hc.advice(m_heading));
            else if (pick(8) == 0)
                m_want = 90.0 * double(pick(4));
            // Both kinds of walker slow down when very close, so the comparison between them rests
            // on the choice of direction and not on speed.
            walk(hc.advice(m_heading).kind == Kind::veryClose ? 0.7 : 1.4);
        }
        return false;
    }

private:
    double distance() const { return std::hypot(m_x - m_bx, m_y - m_by); }
    // Returns 0 to n - 1. n must be at least 1, because n - 1 is unsigned and would wrap.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
    double noise() { return std::normal_distribution<double>(0, 4)(m_rng); }
    // The inner fmod keeps the sign, so 360 is added before the second one: -90 becomes 270 and
    // 450 becomes 90.
    static double wrap(double h) { return std::fmod(std::fmod(h, 360) + 360, 360); }

    // Turns advice into a wanted heading only; walk() takes it up once the corridors allow it.
    void react(const BeaconHotCold::Advice &advice)
    {
        if (m_calm > 0) {
            --m_calm;
            return;
        }
        switch (advice.kind) {
        case Kind::colder:
        case Kind::lost:
            // Colder both ways along this corridor: the beacon is off to a side.
            m_want = m_reversed ? sideCorridor() : wrap(m_heading + 180);
            // Toggled and not just set: the first colder advice turns the walker around, the next
            // sends him into a side corridor, and the one after turns him around again, unless
            // other advice clears the flag in between.
            m_reversed = !m_reversed;
            break;
        case Kind::turn:
            // Rounds to the nearest corridor direction: heading 90 with a turn of 60 gives 150,
            // which becomes 180.
            m_want = wrap(std::round((m_heading + advice.turnDeg) / 90) * 90);
            m_reversed = false;
            break;
        case Kind::noChange:
            m_want = sideCorridor();
            m_reversed = false;
            break;
        default:
            // Advice such as warmer or walk keeps the present course, and returning here avoids
            // starting a new pause.
            return;
        }
        // A walker gives a new direction some eight seconds before judging it.
        m_calm = 8;
    }

    /// A side corridor that exists: none leads out of the building.
    double sideCorridor()
    {
        // Heading 90 on the top row may draw 0, which leads outside, so 180 is taken. The opposite
        // side is then inside, as the grid is wider than one corridor both ways.
        const double first = wrap(m_heading + (pick(2) == 0 ? 90 : -90));
        return insideFrom(first) ? first : wrap(first + 180);
    }

    // Looks only at the outer edge and not at whether a corridor crosses here, since a wanted
    // heading may wait for the next junction.
    bool insideFrom(double h) const
    {
        if (h == 90)
            return m_x < kWidth;
        if (h == 270)
            return m_x > 0;
        if (h == 0)
            return m_y < kHeight;
        return m_y > 0;
    }
    // The exact comparison works because walk() snaps coordinates near a junction to a multiple of
    // 12.
    bool onRow() const { return std::fmod(m_y, 12) == 0; }
    bool onColumn() const { return std::fmod(m_x, 12) == 0; }
    // Stricter than insideFrom(): the walker must also stand on a corridor running that way.
    bool canGo(double h) const
    {
        if (h == 90)
            return onRow() && m_x < kWidth;
        if (h == 270)
            return onRow() && m_x > 0;
        if (h == 0)
            return onColumn() && m_y < kHeight;
        return onColumn() && m_y > 0;
    }

    void walk(double metres)
    {
        // A turn into another corridor needs a junction, while turning around works anywhere along
        // a corridor. A wish that cannot be taken yet is kept for a later window.
        if (m_want && canGo(*m_want) && ((onRow() && onColumn()) || *m_want == wrap(m_heading + 180))) {
            m_heading = *m_want;
            m_want.reset();
        }
        // At the end of a corridor the walker tries right, then left, then back. A waiting wish
        // survives this forced turn.
        if (!canGo(m_heading)) {
            const double options[] = { wrap(m_heading + 90), wrap(m_heading - 90), wrap(m_heading + 180) };
            for (const double h : options) {
                if (canGo(h)) {
                    m_heading = h;
                    break;
                }
            }
        }
        // Stop at the next junction so that a wanted turn can be taken there.
        const double dx = m_heading == 90 ? 1 : m_heading == 270 ? -1 : 0;
        const double dy = m_heading == 0 ? 1 : m_heading == 180 ? -1 : 0;
        const double along = dx != 0 ? m_x : m_y;
        const double dir = dx != 0 ? dx : dy;
        // From 30 the next junction is 36 going up and 24 going down; from 24 it is 36 or 12. The
        // 1e-9 keeps a coordinate a hair off a junction from finding that same junction again.
        const double next
            = dir > 0 ? std::floor(along / 12 + 1e-9) * 12 + 12 : std::ceil(along / 12 - 1e-9) * 12 - 12;
        // At 23.5 going up only 0.5 m of a 1.4 m step is walked; the rest is dropped.
        const double step = std::min(metres, std::abs(next - along));
        m_x += dx * step;
        m_y += dy * step;
        // Land exactly on a junction's coordinate when close to it.
        m_x = std::abs(m_x - std::round(m_x / 12) * 12) < 1e-6 ? std::round(m_x / 12) * 12 : m_x;
        m_y = std::abs(m_y - std::round(m_y / 12) * 12) < 1e-6 ? std::round(m_y / 12) * 12 : m_y;
        // Counts up like a pedometer at 0.7 m a step: 1.4 m adds 2 steps, 0.5 m adds 1 and 0.3 m
        // adds none.
        m_steps += qint64(std::lround(step / 0.7));
    }

    // The same seed repeats a walk only with the same standard library: the standard fixes the
    // engine's output but not that of the distributions.
    std::mt19937 m_rng;
    double m_x = 0, m_y = 0, m_bx = 0, m_by = 0;
    double m_heading = 90;
    // Heading asked for but not yet taken; empty when the walker just goes on.
    std::optional<double> m_want;
    qint64 m_steps = 0;
    // Windows left in which new advice is ignored.
    int m_calm = 0;
    bool m_reversed = false; ///< the last change of direction was a turn around
};

// Both modes use the same 200 seeds. The constructor makes its draws before the walk, so each pair
// of walks shares its start and its beacon.
double successRate(bool followAdvice)
{
    int reached = 0;
    for (unsigned seed = 1; seed <= 200; ++seed)
        reached += CorridorWalk(seed).run(300, followAdvice) ? 1 : 0;
    return reached / 200.0;
}

} // namespace

class TestBeaconHotCold : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowAndSmoothing()
    {
        BeaconHotCold hc;
        hc.update(-80, 0, std::nullopt, 100);
        QCOMPARE(hc.ema, -80.0);
        QCOMPARE(hc.last, -80.0);
        QCOMPARE(hc.peak, -80.0);
        QCOMPARE(hc.firstHeard, -80.0);
        QCOMPARE(hc.peakAt, 100.0);
        QCOMPARE(hc.missed, 0);
        QCOMPARE(hc.samples.size(), 1);
        hc.update(-70, 0, std::nullopt, 101);
        // The new reading moves the average by 0.3 of the difference: -80 + 0.3 * 10 = -77.
        QCOMPARE(hc.ema, -77.0);
        QCOMPARE(hc.peakAt, 101.0);
        // The first reading must survive a stronger one, because the rise since then counts
        // towards very close.
        QCOMPARE(hc.firstHeard, -80.0);
        QCOMPARE(hc.heat(), 0.45);
    }

    void missesTurnLostUntilHeard()
    {
        BeaconHotCold never;
        for (int i = 0; i < 5; ++i)
            never.update(std::nullopt, 0, std::nullopt, i);
        // Five misses are more than the four that lose a heard beacon below, yet one that was
        // never heard must not be reported as lost.
        QCOMPARE(never.advice(std::nullopt).kind, Kind::walk);
        QCOMPARE(never.trend(), BeaconHotCold::Trend::steady);

        BeaconHotCold hc;
        hc.update(-80, 0, std::nullopt, 0);
        for (int i = 1; i <= 4; ++i)
            hc.update(std::nullopt, 0, std::nullopt, i);
        QCOMPARE(hc.missed, 4);
        QCOMPARE(hc.advice(0.0).kind, Kind::lost);
        QCOMPARE(hc.trend(), BeaconHotCold::Trend::lost);
        // Even a reading weaker than the earlier one ends the run of misses.
        hc.update(-85, 0, std::nullopt, 5);
        QCOMPARE(hc.missed, 0);
    }

    void samplesKeepTwentySeconds()
    {
        BeaconHotCold hc;
        for (int t = 0; t <= 30; ++t)
            hc.update(-80, 0, std::nullopt, t);
        // The sample at t = 10 is exactly 20 s old after the last update and must stay, so 10 to
        // 30 leaves 21 samples.
        QCOMPARE(hc.samples.size(), 21);
        QCOMPARE(hc.samples.first().t, 10.0);
    }

    void veryClose_data()
    {
        QTest::addColumn<double>("ema");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("firstHeard");
        QTest::addColumn<bool>("close");
        // Here the peak equals the first reading, so a strong signal must be enough without any
        // rise.
        QTest::newRow("at the near signal") << -62.0 << -62.0 << -62.0 << true;
        // The average is 2.5 below the peak and the peak is 10 above the first reading. Each of
        // the rows below fails on one condition.
        QTest::newRow("near the peak of a rise") << -72.5 << -70.0 << -80.0 << true;
        // The average sits at its peak after a rise of 8, so only the peak's strength can refuse
        // it.
        QTest::newRow("peak too weak") << -72.5 << -72.5 << -80.5 << false;
        // The peak is only 7.5 above the first reading.
        QTest::newRow("rise too small") << -72.5 << -70.0 << -77.5 << false;
        // The average has dropped 3.5 from the peak, where 2.5 still passed.
        QTest::newRow("fell from the peak") << -73.5 << -70.0 << -80.0 << false;
    }
    void veryClose()
    {
        QFETCH(double, ema);
        QFETCH(double, peak);
        QFETCH(double, firstHeard);
        QFETCH(bool, close);
        BeaconHotCold hc;
        hc.ema = ema;
        hc.peak = peak;
        hc.firstHeard = firstHeard;
        QCOMPARE(hc.advice(std::nullopt).kind == Kind::veryClose, close);
    }

    void walkedAdvice_data()
    {
        QTest::addColumn<double>("dt");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<double>("rise");
        QTest::addColumn<int>("kind");
        // Six seconds and three steps are just enough to judge a walk; the last rows take away one
        // step or 0.1 s and get the plain walk advice in spite of a rise of 5.
        QTest::newRow("rise of exactly 2") << 6.0 << qint64(3) << 2.0 << int(Kind::warmer);
        QTest::newRow("rise of 1.9") << 6.0 << qint64(3) << 1.9 << int(Kind::noChange);
        QTest::newRow("fall of 2") << 6.0 << qint64(3) << -2.0 << int(Kind::colder);
        QTest::newRow("too little walked") << 6.0 << qint64(2) << 5.0 << int(Kind::walk);
        // A counter that falls back gives a negative number of steps, which must not pass as
        // distance walked.
        QTest::newRow("pedometer restarted") << 6.0 << qint64(-10) << 5.0 << int(Kind::walk);
        QTest::newRow("too recent") << 5.9 << qint64(3) << 5.0 << int(Kind::walk);
    }
    void walkedAdvice()
    {
        QFETCH(double, dt);
        QFETCH(qint64, steps);
        QFETCH(double, rise);
        QFETCH(int, kind);
        QCOMPARE(int(twoSamples(dt, steps, rise).advice(std::nullopt).kind), kind);
    }

    void trend_data()
    {
        QTest::addColumn<double>("dt");
        QTest::addColumn<double>("rise");
        QTest::addColumn<BeaconHotCold::Trend>("trend");
        QTest::newRow("warmer") << 3.0 << 1.6 << BeaconHotCold::Trend::warmer;
        // The limit itself is still steady, unlike in the advice, where a rise of exactly 2
        // already counts as warmer.
        QTest::newRow("steady at 1.5") << 3.0 << 1.5 << BeaconHotCold::Trend::steady;
        QTest::newRow("colder") << 3.0 << -1.6 << BeaconHotCold::Trend::colder;
        QTest::newRow("too recent") << 2.9 << 5.0 << BeaconHotCold::Trend::steady;
    }
    void trend()
    {
        QFETCH(double, dt);
        QFETCH(double, rise);
        QFETCH(BeaconHotCold::Trend, trend);
        // No steps are given: the trend must answer without walking, while the advice asks for
        // some.
        QCOMPARE(twoSamples(dt, 0, rise).trend(), trend);
    }

    void sectors_data()
    {
        QTest::addColumn<double>("heading");
        QTest::addColumn<int>("sector");
        // Sectors are 45 degrees wide and centred on the compass points, so sector 0 runs from
        // 337.5 through north to just under 22.5, and 292.4 is the last tenth of sector 6.
        QTest::newRow("22.4") << 22.4 << 0;
        QTest::newRow("22.5") << 22.5 << 1;
        QTest::newRow("337.5") << 337.5 << 0;
        QTest::newRow("east") << 90.0 << 2;
        QTest::newRow("west edge") << 292.4 << 6;
    }
    void sectors()
    {
        QFETCH(double, heading);
        QFETCH(int, sector);
        QCOMPARE(BeaconHotCold::sectorOf(heading), sector);
    }

    void circularMeanWrapsNorth()
    {
        const double mean = *BeaconHotCold::circularMean({ 350, 10 });
        // The mean may come out just under 360 or just above 0, so the distance is measured around
        // the circle. A plain average of 350 and 10 would be 180, the opposite direction.
        QVERIFY(std::min(mean, 360 - mean) < 1e-9);
        QCOMPARE(BeaconHotCold::sectorOf(mean), 0);
        QCOMPARE(BeaconHotCold::circularMean({}), std::nullopt);
    }

    void turns_data()
    {
        QTest::addColumn<double>("heading");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<BeaconHotCold::Advice>("advice");
        QTest::addColumn<QString>("text");
        const QString right = QStringLiteral("It got warmer towards your right \u2014 turn right.");
        const QString left = QStringLiteral("It got warmer towards your left \u2014 turn left.");
        const QString behind = QStringLiteral("It was warmer behind you \u2014 turn around.");
        const QString walk = QStringLiteral("Walk slowly a few steps to get a direction.");
        // The warm sector set up in turns() is centred on 90, so the turn is 90 minus the heading:
        // 60 to the right here, -80 to the left for heading 170.
        QTest::newRow("30") << 30.0 << qint64(0) << BeaconHotCold::Advice { Kind::turn, 60 } << right;
        // Only 10 degrees off, so no turn is due, and with no steps walked the plain walk advice
        // remains.
        QTest::newRow("100") << 100.0 << qint64(0) << BeaconHotCold::Advice { Kind::walk } << walk;
        QTest::newRow("270") << 270.0 << qint64(0) << BeaconHotCold::Advice { Kind::turn, -180 } << behind;
        // The limits are exclusive: 45 is not yet a turn, and 135 in the next row is still a turn
        // to the right and not around.
        QTest::newRow("exactly 45") << 45.0 << qint64(0) << BeaconHotCold::Advice { Kind::walk } << walk;
        QTest::newRow("exactly 135") << -45.0 << qint64(0) << BeaconHotCold::Advice { Kind::turn, 135 }
                                     << right;
        // Three steps without a rise would give no change by themselves; the learned direction
        // must win over that.
        QTest::newRow("walked without change")
            << 30.0 << qint64(3) << BeaconHotCold::Advice { Kind::turn, 60 } << right;
        QTest::newRow("left") << 170.0 << qint64(0) << BeaconHotCold::Advice { Kind::turn, -80 } << left;
    }
    void turns()
    {
        QFETCH(double, heading);
        QFETCH(qint64, steps);
        QFETCH(BeaconHotCold::Advice, advice);
        QFETCH(QString, text);
        BeaconHotCold hc = twoSamples(6, steps, 0);
        // One entry with a gain of 1.0, comfortably above the 0.5 that bestSectorThreshold()
        // tests.
        hc.sectorGain[2] = { 1.0, 1 };
        const auto given = hc.advice(heading);
        QCOMPARE(given, advice);
        QCOMPARE(given.text(), text);
    }

    void bestSectorThreshold_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<std::optional<int>>("best");
        QTest::newRow("0.5 counts") << 0.5 << std::optional<int>(5);
        QTest::newRow("0.49 does not") << 0.49 << std::optional<int>();
    }
    void bestSectorThreshold()
    {
        QFETCH(double, mean);
        QFETCH(std::optional<int>, best);
        BeaconHotCold hc;
        // A weaker rival: the 0.49 row must find no sector at all and not fall back to this one.
        hc.sectorGain[1] = { 0.4, 1 };
        // The sum over two entries, so the limit is seen to apply to the mean: at 0.49 the sum is
        // 0.98 and still does not count.
        hc.sectorGain[5] = { 2 * mean, 2 };
        QCOMPARE(hc.bestSector(), best);
    }

    void gradientEveryTwoSeconds_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("learns");
        // Times are measured from lastGradientT, which the test sets to 10.
        QTest::newRow("1.9 s after") << 11.9 << false;
        QTest::newRow("2.0 s after") << 12.0 << true;
    }
    void gradientEveryTwoSeconds()
    {
        QFETCH(double, t);
        QFETCH(bool, learns);
        BeaconHotCold hc;
        hc.samples = { Sample { 0, -80, 0, 90.0 } };
        hc.ema = -80;
        hc.lastGradientT = 10;
        hc.update(-70, 10, 90.0, t);
        QCOMPARE(hc.sectorGain.count(2) == 1, learns);
        // Reading the entry with at() needs it to exist, so the values are checked only where
        // learning is expected.
        if (learns) {
            QCOMPARE(hc.sectorGain.at(2).n, 1);
            // The average rises by 0.3 * 10 = 3, and ten steps of 0.7 m make 7 m, so the gain is a
            // rise per metre.
            QCOMPARE(hc.sectorGain.at(2).sum, 3.0 / 7.0);
            QCOMPARE(hc.lastGradientT, t);
        }
    }

    void textsAndSymbols_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("start");
        // Turn has no row here, because its text depends on the angle and turns() checks it.
        QTest::newRow("walk") << int(Kind::walk) << "figure.walk"
                              << "Walk slowly";
        QTest::newRow("warmer") << int(Kind::warmer) << "arrow.up"
                                << "Warmer \u2014";
        QTest::newRow("colder") << int(Kind::colder) << "arrow.uturn.down"
                                << "Colder \u2014";
        QTest::newRow("no change") << int(Kind::noChange) << "arrow.left.and.right"
                                   << "No change \u2014";
        QTest::newRow("very close") << int(Kind::veryClose) << "eye"
                                    << "You're very close.";
        QTest::newRow("lost") << int(Kind::lost) << "antenna.radiowaves.left.and.right.slash"
                              << "Signal lost";
    }
    void textsAndSymbols()
    {
        QFETCH(int, kind);
        QFETCH(QString, symbol);
        QFETCH(QString, start);
        const BeaconHotCold::Advice advice { Kind(kind) };
        QCOMPARE(advice.symbol(), symbol);
        // Only the beginning is compared, so the rest of a sentence can be reworded without
        // touching this test.
        QVERIFY2(advice.text().startsWith(start), qPrintable(advice.text()));
    }

    // Following the advice reaches the beacon in most walks, clearly more often than walking
    // about at random does.
    void walkerFollowingAdviceFindsTheBeacon()
    {
        const double advised = successRate(true);
        const double random = successRate(false);
        qInfo("within 3 m in 300 windows: %.1f %% following the advice, %.1f %% at random", advised * 100,
            random * 100);
        // At least 160 of the 200 walks must arrive.
        QVERIFY2(advised >= 0.8, qPrintable(QString::number(advised)));
        // The lead over random walking must be more than 20 walks, so an easy grid alone cannot
        // pass the test.
        QVERIFY(advised > random + 0.1);
    }
};

// Runs without an application object, so the tests here must not rely on an event loop.
QTEST_APPLESS_MAIN(TestBeaconHotCold)
#include "tst_beaconhotcold.moc"
