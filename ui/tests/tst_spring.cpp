// SPDX-License-Identifier: MIT
#include "ui/appmotion.h"
#include "ui/springanimator.h"

#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// Reference: integrate m x'' + c x' + k x = 0 with classic Runge-Kutta in small steps.
double integrate(const Spring &s, double t, double dt = 1e-5)
{
    // x is the distance still to go, from 1 down to 0, while progress runs from 0 to 1. Hence the
    // velocity changes sign here and the result is flipped back with 1 - x.
    double x = 1, v = -s.initialVelocity();
    auto acc = [&](double xx, double vv) { return (-s.stiffness() * xx - s.damping() * vv) / s.mass(); };
    // The 1e-12 margin keeps rounding in the summed time from adding one more tiny step. With t =
    // 0 the loop is skipped and the result is 0.
    for (double time = 0; time < t - 1e-12; time += dt) {
        // The last step is shortened so that integration ends at t itself, even when t is not a
        // multiple of dt.
        const double h = std::min(dt, t - time);
        const double k1x = v, k1v = acc(x, v);
        const double k2x = v + h / 2 * k1v, k2v = acc(x + h / 2 * k1x, v + h / 2 * k1v);
        const double k3x = v + h / 2 * k2v, k3v = acc(x + h / 2 * k2x, v + h / 2 * k2v);
        const double k4x = v + h * k3v, k4v = acc(x + h * k3x, v + h * k3v);
        x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    return 1 - x;
}

} // namespace

// Checks the spring's closed-form solution against the numerical integrator above, then checks the
// animator against that same closed form. An error in the formula therefore shows up in the first
// test and not only as odd motion. The animator tests switch to a manual clock and feed time in
// through advance(), so results depend on the step sizes given and not on real time.
class TstSpring : public QObject
{
    Q_OBJECT

private slots:
    // With mass 1 and stiffness 100, critical damping is 2 * sqrt(100) = 20, so the rows with
    // damping 20 and 50 sit on and above that border. The bouncy row is far below it: 5 / (2 *
    // sqrt(300)) is about 0.14. Keep all three regimes here, since the motion has a different
    // closed form in each.
    void closedFormMatchesIntegration_data()
    {
        QTest::addColumn<double>("stiffness");
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("velocity");
        QTest::newRow("settle") << AppMotion::kReleaseStiffness << AppMotion::kReleaseDamping << 0.0;
        QTest::newRow("release v0=4") << AppMotion::kReleaseStiffness << AppMotion::kReleaseDamping << 4.0;
        QTest::newRow("bump return") << AppMotion::kReleaseStiffness << AppMotion::kReleaseDamping << 43.75;
        QTest::newRow("critical") << 100.0 << 20.0 << -3.0;
        QTest::newRow("over-damped") << 100.0 << 50.0 << 2.0;
        QTest::newRow("bouncy") << 300.0 << 5.0 << 0.0;
    }
    void closedFormMatchesIntegration()
    {
        QFETCH(double, stiffness);
        QFETCH(double, damping);
        QFETCH(double, velocity);
        const Spring s(1, stiffness, damping, velocity);
        for (double t : { 0.0, 0.01, 0.05, 0.1, 0.2, 0.42, 0.8, 1.5 }) {
            const double closed = s.progress(t);
            const double numeric = integrate(s, t);
            QVERIFY2(std::abs(closed - numeric) < 1e-6,
                qPrintable(QStringLiteral("t=%1 closed=%2 numeric=%3").arg(t).arg(closed).arg(numeric)));
        }
        // Initial conditions and the rest state.
        QCOMPARE(s.progress(0), 0.0);
        QVERIFY(std::abs(s.velocity(0) - velocity) < 1e-9);
        // Just after the start the velocity may have moved only by acceleration times 1e-7. The
        // tolerance grows with the speed: 0.001 for the settle row, 0.04375 for 43.75.
        QVERIFY(std::abs(s.velocity(1e-7) - velocity) < 1e-3 * std::max(1.0, std::abs(velocity)));
        // The over-damped row is the slowest to settle: its slow root is about -2.1 per second, so
        // after 20 s the remainder is near e^-42.
        QVERIFY(std::abs(s.progress(20) - 1) < 1e-6);
    }

    // Ties the release constants in AppMotion to a response of 0.42 and a damping ratio of 0.78.
    // Changing one side alone fails here.
    void responseParameters()
    {
        const Spring s = Spring::fromResponse(0.42, 0.78);
        QVERIFY(std::abs(s.stiffness() - AppMotion::kReleaseStiffness) < 1e-9);
        QVERIFY(std::abs(s.damping() - AppMotion::kReleaseDamping) < 1e-9);
        QVERIFY(std::abs(s.dampingRatio() - 0.78) < 1e-12);
    }

    void animatorFollowsClosedForm()
    {
        SpringAnimator anim;
        anim.setManualClock(true);
        QSignalSpy settled(&anim, &SpringAnimator::settled);
        anim.animate(100, 400, 1200); // 1200 px/s over 300 px: v0 = 4
        const Spring ref = Spring::fromResponse(0.42, 0.78, 4);
        double t = 0;
        // Thirty frames are half a second, in which the spring must still be moving, as checked
        // after the loop.
        for (int i = 0; i < 30; ++i) {
            anim.advance(1.0 / 60);
            t += 1.0 / 60;
            const double expected = 100 + 300 * ref.progress(t);
            QVERIFY2(std::abs(anim.value() - expected) < 1e-6,
                qPrintable(QStringLiteral("t=%1 %2 vs %3").arg(t).arg(anim.value()).arg(expected)));
        }
        QVERIFY(anim.running());
        // The cap of 600 steps, ten seconds, makes a spring that never settles fail the next check
        // instead of hanging the test.
        for (int i = 0; i < 600 && anim.running(); ++i)
            anim.advance(1.0 / 60);
        QCOMPARE(anim.value(), 400.0);
        QCOMPARE(settled.count(), 1);
    }

    void animatorStartsWithTheGivenVelocity()
    {
        SpringAnimator anim;
        anim.setManualClock(true);
        anim.animate(0, 300, 1200);
        anim.advance(1e-4);
        // The value starts at 0, so value over time is the mean speed of the first 0.1 ms; 30
        // allows 2.5 % for the change within that step.
        const double speed = anim.value() / 1e-4;
        QVERIFY2(std::abs(speed - 1200) < 30, qPrintable(QString::number(speed)));
    }

    void reduceMotionUsesTheShortEase()
    {
        SpringAnimator anim;
        anim.setManualClock(true);
        anim.setReduceMotion(true);
        anim.animate(0, 100, 5000);
        // Half of the 0.2 s ease. The start velocity of 5000 must have no effect, or the value
        // would not be 50 here.
        anim.advance(0.1);
        QVERIFY(std::abs(anim.value() - 50) < 1e-6); // ease-in-out is symmetric about its midpoint
        anim.advance(0.1);
        QCOMPARE(anim.value(), 100.0);
        QVERIFY(!anim.running());
    }

    void retargetingIsContinuous()
    {
        SpringAnimator anim;
        anim.setManualClock(true);
        anim.animate(0, 100);
        anim.advance(0.1);
        const double before = anim.value();
        anim.animateTo(-50);
        QCOMPARE(anim.value(), before); // no jump at the retarget
        for (int i = 0; i < 600 && anim.running(); ++i)
            anim.advance(1.0 / 60);
        QCOMPARE(anim.value(), -50.0);
    }

    void badInputIsIgnored()
    {
        SpringAnimator anim;
        anim.setManualClock(true);
        anim.animate(qQNaN(), 10);
        QCOMPARE(anim.value(), 0.0);
        anim.animateTo(qInf());
        QVERIFY(!anim.running());
        // Negative mass and damping, NaN stiffness and infinite velocity together must still give
        // a finite progress.
        const Spring s(-1, qQNaN(), -3, qInf());
        QVERIFY(std::isfinite(s.progress(0.5)));
    }
};

QTEST_GUILESS_MAIN(TstSpring)
#include "tst_spring.moc"
