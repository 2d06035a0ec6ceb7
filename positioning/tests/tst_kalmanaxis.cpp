// SPDX-License-Identifier: MIT
#include "positioning/kalmanaxis.h"

#include <QtTest>
#include <array>
#include <random>

using namespace qvn;

namespace {

using Mat = std::array<std::array<double, 2>, 2>;
using Vec = std::array<double, 2>;

// Compares the scalar Kalman filter with the same filter written out as 2x2 matrices. Each round
// draws a random valid state, gives it to both sides, applies one prediction and at most one
// measurement, and compares state and covariance. The reference functions change their state and
// covariance arguments in place, so the update works on what the prediction left behind, just as
// it does in the filter under test.
Mat mul(const Mat &l, const Mat &r)
{
    Mat out {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            out[i][j] = l[i][0] * r[0][j] + l[i][1] * r[1][j];
    return out;
}

Mat transpose(const Mat &m)
{
    return { { { m[0][0], m[1][0] }, { m[0][1], m[1][1] } } };
}

// The textbook matrix forms: x' = F x, P' = F P Fᵀ + Q; K = P Hᵀ / (H P Hᵀ + r),
// x' = x + K (z − H x), P' = (I − K H) P.
void referencePredict(Vec &x, Mat &p, double dt, double q)
{
    const Mat f { { { 1, dt }, { 0, 1 } } };
    // The noise of an acceleration held constant over dt, which moves the position by dt²/2 and
    // the velocity by dt. With dt = 1 and q = 1 the entries are 0.25, 0.5, 0.5 and 1.
    const Mat qm { { { q * dt * dt * dt * dt / 4, q * dt * dt * dt / 2 },
        { q * dt * dt * dt / 2, q * dt * dt } } };
    // Both entries are computed from the old state before the assignment, so the position advances
    // with the velocity from before the step.
    x = { x[0] + dt * x[1], x[1] };
    p = mul(mul(f, p), transpose(f));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            p[i][j] += qm[i][j];
}

void referenceUpdate(Vec &x, Mat &p, const Vec &h, double z, double r)
{
    // P Hᵀ, which for h = (1, 0) is the first column of P and for (0, 1) the second.
    const Vec ph { p[0][0] * h[0] + p[0][1] * h[1], p[1][0] * h[0] + p[1][1] * h[1] };
    // The divisor of the gain; it stays above 0 because the covariance is positive definite and r
    // is at least 0.01 in this test.
    const double s = h[0] * ph[0] + h[1] * ph[1] + r;
    const Vec k { ph[0] / s, ph[1] / s };
    const double innovation = z - (h[0] * x[0] + h[1] * x[1]);
    x = { x[0] + k[0] * innovation, x[1] + k[1] * innovation };
    const Mat ikh { { { 1 - k[0] * h[0], -k[0] * h[1] }, { -k[1] * h[0], 1 - k[1] * h[1] } } };
    p = mul(ikh, p);
}

} // namespace

class TestKalmanAxis : public QObject
{
    Q_OBJECT
private slots:
    void initialState()
    {
        const KalmanAxis k;
        QCOMPARE(k, (KalmanAxis { 0, 0, 1, 0, 1 }));
    }

    void matchesMatrixReference()
    {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int round = 0; round < 2000; ++round) {
            // A random symmetric positive definite covariance and state.
            const double a = 0.1 + 10 * std::abs(u(rng));
            const double c = 0.1 + 10 * std::abs(u(rng));
            // Keeps |b| at or below 0.9 √(ac), so ac − b² is at least 0.19 ac and the matrix is
            // positive definite.
            const double b = 0.9 * u(rng) * std::sqrt(a * c);
            KalmanAxis k { 20 * u(rng), 2 * u(rng), a, b, c };
            Vec x { k.p, k.v };
            Mat p { { { a, b }, { b, c } } };

            const double dt = 3 * std::abs(u(rng));
            const double q = 2 * std::abs(u(rng));
            k.predict(dt, q);
            referencePredict(x, p, dt, q);

            // The rounds take turns: position measurement, velocity measurement, and prediction
            // alone for remainder 2.
            const int which = round % 3;
            // Drawn even in rounds without a measurement, so each round uses up the same draws and
            // its inputs do not depend on its kind.
            const double z = 20 * u(rng);
            const double r = 0.01 + 5 * std::abs(u(rng));
            if (which == 0) {
                k.update(z, r);
                referenceUpdate(x, p, { 1, 0 }, z, r);
            } else if (which == 1) {
                // A tenth of z lies within ±2, the range the velocity was drawn from.
                k.updateVelocity(z / 10, r);
                referenceUpdate(x, p, { 0, 1 }, z / 10, r);
            }
            // Absolute near zero and relative for large values: at 400 the allowed difference is
            // about 4e-7.
            const double tol = 1e-9;
            QVERIFY2(std::abs(k.p - x[0]) < tol * (1 + std::abs(x[0])), qPrintable(QString::number(round)));
            QVERIFY(std::abs(k.v - x[1]) < tol * (1 + std::abs(x[1])));
            QVERIFY(std::abs(k.a - p[0][0]) < tol * (1 + std::abs(p[0][0])));
            QVERIFY(std::abs(k.b - p[0][1]) < tol * (1 + std::abs(p[0][1])));
            // The filter keeps one off-diagonal value while the reference computes two, which may
            // differ by rounding, so both are compared with it.
            QVERIFY(std::abs(k.b - p[1][0]) < tol * (1 + std::abs(p[1][0])));
            QVERIFY(std::abs(k.c - p[1][1]) < tol * (1 + std::abs(p[1][1])));
        }
    }
};

QTEST_APPLESS_MAIN(TestKalmanAxis)
#include "tst_kalmanaxis.moc"
