// SPDX-License-Identifier: MIT
#include "guidance/anglespring.h"
#include "guidance/circularema.h"
#include "guidance/compassfilter.h"
#include "guidance/criticalspring.h"
#include "guidance/positionsmoother.h"
#include "guidance/tests/guidetestutil.h"

#include <QtTest>
#include <limits>

using namespace qvn;
using namespace qvn::test;

// Checks the smoothing used for guidance, from a bare critically damped spring up to the position
// shown to the user. The spring tests compare against the closed-form solution. The angle and
// compass tests cover wrapping at 360, rejected readings and ageing. The position tests feed a
// smoother one starting fix and then a second, and look at whether it snaps or animates. Each test
// builds its own objects and passes time in as plain numbers, so no clock is involved and the
// slots do not depend on each other.
class TstSmoothing : public QObject
{
    Q_OBJECT

private slots:
    void springExample()
    {
        const auto same = CriticalSpring::step(10, 0, 0, 4, 0);
        QCOMPARE(same, (CriticalSpring::State { 10, 0 }));
        // Here omega times dt is 4 × 0.25 = 1, so each exponential is e^-1. With B = v + omega·x =
        // 40, the position is (10 + 40 × 0.25)·e^-1 = 20·e^-1, and the velocity is (0 − 4 × 40 ×
        // 0.25)·e^-1 = −40·e^-1.
        const auto next = CriticalSpring::step(10, 0, 0, 4, 0.25);
        QVERIFY(std::abs(next.x - 20 * std::exp(-1.0)) < 1e-12); // ≈ 7.358
        QVERIFY(std::abs(next.v + 40 * std::exp(-1.0)) < 1e-12); // ≈ −14.715
        QVERIFY(std::abs(next.x - 7.358) < 5e-4 && std::abs(next.v + 14.715) < 5e-4);
    }

    // The step is the exact solution, so two steps are one step of the summed time.
    void springComposes()
    {
        Gaussian rng(4711);
        for (int i = 0; i < 2000; ++i) {
            const double x = rng.uniform(-100, 100), v = rng.uniform(-50, 50);
            const double target = rng.uniform(-100, 100), omega = rng.uniform(0.1, 20);
            const double a = rng.uniform(0, 0.5), b = rng.uniform(0, 0.5);
            const auto first = CriticalSpring::step(x, v, target, omega, a);
            const auto two = CriticalSpring::step(first.x, first.v, target, omega, b);
            const auto one = CriticalSpring::step(x, v, target, omega, a + b);
            // Rounding error grows with the size of the inputs, so the tolerance does too.
            // Velocity gets a further factor omega below, because a gap of d metres gives speeds
            // of the order omega·d.
            const double scale = 1 + std::abs(x) + std::abs(v) * (a + b) + std::abs(target);
            QVERIFY2(
                std::abs(two.x - one.x) <= 1e-12 * scale && std::abs(two.v - one.v) <= 1e-12 * scale * omega,
                qPrintable(QString("x %1 vs %2, v %3 vs %4")
                               .arg(two.x, 0, 'g', 17)
                               .arg(one.x, 0, 'g', 17)
                               .arg(two.v, 0, 'g', 17)
                               .arg(one.v, 0, 'g', 17)));
        }
    }

    // A step time that is NaN or negative must leave the state alone, while an infinite one lands
    // at rest on the target. The targets differ from the start value 3, so staying and arriving
    // cannot be confused.
    void springBadSteps()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(CriticalSpring::step(3, 1, 0, 4, nan), (CriticalSpring::State { 3, 1 }));
        QCOMPARE(CriticalSpring::step(3, 1, 0, 4, -1), (CriticalSpring::State { 3, 1 }));
        QCOMPARE(CriticalSpring::step(3, 1, 7, 4, std::numeric_limits<double>::infinity()),
            (CriticalSpring::State { 7, 0 }));
    }

    // From rest the spring closes the wrapped gap monotonically: never the long way round,
    // never through target + 180.
    void angleSpringShortArc()
    {
        Gaussian rng(12);
        for (int i = 0; i < 500; ++i) {
            AngleSpring spring(rng.uniform(1, 10));
            // An empty spring takes its first target as its value at once, so this call only picks
            // a random start. The wide range also feeds in angles that must be wrapped.
            spring.setTarget(rng.uniform(-720, 720));
            const double target = rng.uniform(0, 360);
            spring.setTarget(target);
            double gap = CircularEMA::diff(target, *spring.value);
            if (std::abs(gap) > 179.9)
                continue; // a half turn has no shorter arc
            // The bound leaves ample time: 400 steps averaging about 0.05 give some 20 time units,
            // and even at rate 1 a critically damped gap has then shrunk to about 4e-8 of its
            // start.
            for (int k = 0; k < 400 && !spring.isSettled(); ++k) {
                spring.step(rng.uniform(0.001, 0.1));
                const double now = CircularEMA::diff(target, *spring.value);
                QVERIFY(std::abs(now) <= std::abs(gap) + 1e-9);
                // The gap is signed, so keeping its sign means the spring has not crossed the
                // target. Zero is let through because that is the arrival itself.
                QVERIFY(now == 0 || (now > 0) == (gap > 0));
                QVERIFY(*spring.value >= 0 && *spring.value < 360);
                gap = now;
            }
            QVERIFY(spring.isSettled());
            QCOMPARE(*spring.value, *spring.target);
        }
    }

    void angleSpringAcrossNorth()
    {
        AngleSpring spring(4);
        spring.setTarget(350.0);
        spring.setTarget(10.0);
        bool passedNorth = false;
        for (int k = 0; k < 200; ++k) {
            spring.step(1.0 / 60);
            const double v = *spring.value;
            QVERIFY(v >= 350 || v <= 10); // never anywhere near 180
            // From 350 a value below 5 can only be reached by wrapping at 360, given the range
            // check above.
            passedNorth |= v < 5;
        }
        QVERIFY(passedNorth);
        // After 200 steps of 1/60, about 3.3 s, a pure critically damped curve at rate 4 would
        // still be roughly 5e-4 degrees short. The comparison therefore needs the spring to snap
        // onto its target once it is close.
        QCOMPARE(*spring.value, 10.0);
        spring.setTarget(std::nullopt);
        QVERIFY(!spring.value && !spring.target && spring.velocity == 0);
        // An empty spring counts as settled, so a loop that steps until settled ends at once.
        QVERIFY(spring.isSettled());
    }

    void compassExample()
    {
        // The arguments act as the worst accuracy accepted, the time constant in seconds and the
        // age in seconds after which a value is stale. One second at a time constant of 0.5 gives
        // the weight 1 − e^-2 ≈ 0.865, hence 77.8 of the 90 degree turn.
        CompassFilter filter(20, 0.5, 2);
        QCOMPARE(filter.update(0, 5, 100), std::optional(0.0));
        const auto second = filter.update(90, 5, 101);
        QVERIFY(second);
        QVERIFY(std::abs(*second - 90 * (1 - std::exp(-2.0))) < 1e-9); // ≈ 77.8
        QVERIFY(std::abs(*second - 77.8) < 0.05);

        CompassFilter later(20, 0.5, 2);
        later.update(0, 5, 100);
        QCOMPARE(later.update(90, 5, 103), std::optional(90.0)); // stale: taken outright
    }

    // The last column tells whether the rejected update still answers the old heading. That
    // depends on the age at the row's own time: at 101 the reading from 100 is 1 s old and held,
    // at 102.5 it is past the 2 s limit, and with a NaN time no age can be judged.
    void compassRejections_data()
    {
        QTest::addColumn<double>("heading");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("stillHeld");
        QTest::newRow("accuracy 25") << 90.0 << 25.0 << 101.0 << true;
        QTest::newRow("accuracy -1") << 90.0 << -1.0 << 101.0 << true;
        QTest::newRow("heading NaN") << std::numeric_limits<double>::quiet_NaN() << 5.0 << 101.0 << true;
        QTest::newRow("time NaN") << 90.0 << 5.0 << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("accuracy 25, stale") << 90.0 << 25.0 << 102.5 << false;
    }

    void compassRejections()
    {
        QFETCH(double, heading);
        QFETCH(double, accuracy);
        QFETCH(double, t);
        QFETCH(bool, stillHeld);
        CompassFilter filter(20, 0.5, 2);
        filter.update(30, 5, 100);
        QCOMPARE(filter.update(heading, accuracy, t), stillHeld ? std::optional(30.0) : std::nullopt);
        QCOMPARE(filter.heading, std::optional(30.0)); // nothing changed
        QCOMPARE(filter.lastValidT, std::optional(100.0));
        QCOMPARE(filter.value(101.9), std::optional(30.0));
        // A time before the last reading gives a negative age, which does not count as stale.
        QCOMPARE(filter.value(99), std::optional(30.0));
        QCOMPARE(filter.value(102.1), std::nullopt);
    }

    // The needle angle is bearing minus heading, wrapped: 10 − 350 = −340 becomes 20, and a half
    // turn comes out as +180. Unwrapping picks the equivalent angle nearest the previous one, so 5
    // after 355 becomes 365 and an animation turns 10 degrees instead of 350.
    void needleAndUnwrap()
    {
        QCOMPARE(CompassFilter::needleAngle(10, 350), 20.0);
        QCOMPARE(CompassFilter::needleAngle(180, 0), 180.0);
        QCOMPARE(CompassFilter::unwrap(5, 355), 365.0);
        QCOMPARE(CompassFilter::unwrap(350, 10), -10.0);
    }

    // The first row is the baseline that animates. Each later row changes one condition of it,
    // except the last, which sets them all to show that a forced snap is reported before the other
    // reasons.
    void snapReasons_data()
    {
        using R = PositionSmoother::SnapReason;
        QTest::addColumn<double>("east");
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<std::optional<R>>("reason");
        QTest::newRow("3 m, 1 s later: animate") << 3.0 << "1" << 1.0 << false << std::optional<R>();
        QTest::newRow("another floor") << 3.0 << "2" << 1.0 << false << std::optional(R::FloorChange);
        QTest::newRow("outdoors is another floor")
            << 3.0 << "OUT" << 1.0 << false << std::optional(R::FloorChange);
        QTest::newRow("30 m away") << 30.0 << "1" << 1.0 << false << std::optional(R::Jump);
        QTest::newRow("6 s later") << 3.0 << "1" << 6.0 << false << std::optional(R::Stale);
        QTest::newRow("forced") << 3.0 << "1" << 1.0 << true << std::optional(R::Forced);
        QTest::newRow("forced wins over floor") << 30.0 << "2" << 9.0 << true << std::optional(R::Forced);
    }

    void snapReasons()
    {
        using R = PositionSmoother::SnapReason;
        QFETCH(double, east);
        QFETCH(QString, level);
        QFETCH(double, t);
        QFETCH(bool, forced);
        QFETCH(std::optional<R>, reason);
        PositionSmoother smoother;
        QCOMPARE(
            smoother.setTarget(SmoothedFix(at(0, 0), 90.0, 5, QString("1")), 0), std::optional(R::FirstFix));
        // Heading and accuracy differ from the first fix as well, so comparing the whole display
        // after a snap shows that these fields were taken over too.
        const SmoothedFix next(at(east, 0), 100.0, 4, level);
        QCOMPARE(smoother.setTarget(next, t, forced), reason);
        if (reason)
            QCOMPARE(*smoother.display(), next);
        else
            QCOMPARE(smoother.display()->coord, at(0, 0)); // animates from where it was
        // This holds for the animated row also, since a change of level would have snapped.
        QCOMPARE(smoother.display()->levelId, next.levelId);
    }

    void settlesExactlyOnTarget()
    {
        PositionSmoother smoother;
        smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 8, QString("1")), 0);
        // The offset (4, −3) is 5 m, and the fix comes 0.5 s later on the same level, so nothing
        // calls for a snap. The heading has to turn 20 degrees across north.
        const SmoothedFix target(at(4, -3), 350.0, 3, QString("1"));
        QCOMPARE(smoother.setTarget(target, 0.5), std::nullopt);
        double previous = PositionSmoother::distance(smoother.display()->coord, target.coord);
        int frames = 0;
        while (!smoother.isSettled() && frames < 1000) {
            smoother.step(1.0 / 60);
            const double d = PositionSmoother::distance(smoother.display()->coord, target.coord);
            QVERIFY(d <= previous + 1e-9); // from rest: no overshoot
            previous = d;
            ++frames;
        }
        // More than 10 frames rules out a disguised jump, and fewer than 1000 shows that the loop
        // ended by settling and not by its bound.
        QVERIFY(frames > 10 && frames < 1000);
        QCOMPARE(*smoother.display(), target);
        QCOMPARE(smoother.velocity(), (PositionSmoother::Velocity { 0, 0 }));
    }

    // A fix without a heading empties the heading spring at once, although the position is still
    // animating. The later step must not bring the old heading back.
    void headingCleared()
    {
        PositionSmoother smoother;
        smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 5, {}), 0);
        smoother.setTarget(SmoothedFix(at(1, 0), std::nullopt, 5, {}), 1);
        QVERIFY(!smoother.heading().value && !smoother.heading().target);
        QCOMPARE(smoother.display()->heading, std::nullopt);
        smoother.step(0.1);
        QCOMPARE(smoother.display()->heading, std::nullopt);
    }

    void brokenFixesIgnored()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        PositionSmoother smoother;
        smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 5, {}), 0);
        const auto before = smoother.display();
        // A null answer alone proves little, since an accepted fix that animates returns the same.
        // The display and target comparisons below show that the fix was dropped.
        QCOMPARE(smoother.setTarget(SmoothedFix(GuideCoord { nan, 50 }, 10.0, 5, {}), 1), std::nullopt);
        QCOMPARE(
            smoother.setTarget(SmoothedFix(at(1, 0), 10.0, std::numeric_limits<double>::infinity(), {}), 1),
            std::nullopt);
        QCOMPARE(smoother.display(), before);
        QCOMPARE(smoother.target(), before);
        smoother.step(nan);
        QCOMPARE(smoother.display(), before);
    }

    void resetEmpties()
    {
        PositionSmoother smoother;
        smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 5, {}), 0);
        smoother.reset();
        QVERIFY(!smoother.display() && !smoother.target());
        QVERIFY(smoother.isSettled());
        // Reporting a first fix at time 100, and not a stale one, shows that reset also forgets
        // the time of the last fix.
        QCOMPARE(smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 5, {}), 100),
            std::optional(PositionSmoother::SnapReason::FirstFix));
    }
};

// Runs the tests on a core application without a GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstSmoothing)
#include "tst_smoothing.moc"
