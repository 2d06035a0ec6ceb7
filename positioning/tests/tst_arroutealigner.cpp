// SPDX-License-Identifier: MIT
#include "positioning/arroutealigner.h"

#include <QtTest>
#include <numbers>
#include <random>

using namespace qvn;

namespace {

// Checks the fit that turns and shifts AR positions onto map positions, first through the static
// fit() on ready-made pairs, then through an aligner that collects anchors for a segment and
// solves over them. Expected results come from transforms chosen beforehand, so exact pairs must
// give them back up to rounding. pair() supplies weight 1 and time 0 where a test cares about
// neither.
ARRouteAligner::Pair pair(double ax, double ay, double mx, double my)
{
    return { { ax, ay }, { mx, my }, 1.0, 0.0 };
}

} // namespace

class TestARRouteAligner : public QObject
{
    Q_OBJECT
private slots:
    void recoversRandomRigidTransforms()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
        std::uniform_real_distribution<double> coord(-40, 40);
        for (int trial = 0; trial < 50; ++trial) {
            const ARMapAlignment truth { angle(rng), coord(rng), coord(rng), 0, 0 };
            std::vector<ARRouteAligner::Pair> pairs;
            for (int k = 0; k < 3 + trial % 5; ++k) {
                const PlanarPoint ar { coord(rng), coord(rng) };
                // The weights cycle through 0.5, 1.5 and 2.5. Since the pairs are exact, unequal
                // weights must not pull the result away from the truth.
                pairs.push_back({ ar, truth.toMap(ar), 0.5 + (k % 3), double(k) });
            }
            const auto fit = ARRouteAligner::fit(pairs, 2.5);
            QVERIFY(fit);
            // remainder() folds the difference into −π to π, so two angles just either side of the
            // half turn compare as close instead of nearly 2π apart.
            QVERIFY(std::fabs(std::remainder(fit->theta - truth.theta, 2 * std::numbers::pi)) < 1e-9);
            QVERIFY(std::fabs(fit->tx - truth.tx) < 1e-9 && std::fabs(fit->ty - truth.ty) < 1e-9);
            QVERIFY(fit->rmsM < 1e-9);
            QCOMPARE(fit->anchors, int(pairs.size()));
            const PlanarPoint p { coord(rng), coord(rng) };
            const PlanarPoint back = fit->toAR(fit->toMap(p));
            QVERIFY(std::fabs(back.x - p.x) < 1e-9 && std::fabs(back.y - p.y) < 1e-9);
        }
    }

    void quarterTurnExample()
    {
        // (0,0), (4,0), (0,4) turned 90° counter-clockwise and shifted by (5, −2).
        const auto fit = ARRouteAligner::fit({ pair(0, 0, 5, -2), pair(4, 0, 5, 2), pair(0, 4, 1, -2) }, 2.5);
        // For the second pair, (4, 0) turns into (0, 4) and shifts to (5, 2); for the third, (0,
        // 4) turns into (−4, 0) and shifts to (1, −2).
        QVERIFY(fit);
        QVERIFY(std::fabs(fit->theta - std::numbers::pi / 2) < 1e-12);
        QVERIFY(std::fabs(fit->tx - 5) < 1e-12 && std::fabs(fit->ty + 2) < 1e-12);
        QVERIFY(fit->rmsM < 1e-12);
        QCOMPARE(fit->anchors, 3);
    }

    void outlierIsDropped()
    {
        ARRouteAligner aligner;
        aligner.addAnchor({ 0, 0 }, { 0, 0 }, 0, 1);
        aligner.addAnchor({ 4, 0 }, { 4, 0 }, 1, 1);
        aligner.addAnchor({ 0, 4 }, { 0, 4 }, 2, 1);
        aligner.addAnchor({ 4, 4 }, { 14, 4 }, 3, 1);
        std::vector<ARRouteAligner::Pair> all = aligner.anchors();
        const auto first = ARRouteAligner::fit(all, 2.5);
        QVERIFY(first);
        // The pair 10 m off bends the plain fit: the squared residuals sum to about 67.6, which
        // over four pairs is 16.9, and its root is 4.11 m.
        QVERIFY(std::fabs(first->rmsM - 4.11) < 0.01);
        const auto solved = aligner.solve(1);
        QVERIFY(solved);
        QVERIFY(std::fabs(solved->theta) < 1e-12);
        QVERIFY(std::fabs(solved->tx) < 1e-12 && std::fabs(solved->ty) < 1e-12);
        QVERIFY(solved->rmsM < 1e-12);
        // The count still includes the outlier, although the zero residual shows that it had no
        // part in the fit.
        QCOMPARE(solved->anchors, 4);
    }

    void anchorsAndSoftPair()
    {
        ARRouteAligner aligner;
        QCOMPARE(aligner.segment(), -1);
        QCOMPARE(aligner.maxAnchors(), 6);
        QCOMPARE(aligner.minBaselineM(), 2.5);
        QCOMPARE(aligner.outlierM(), 3.0);
        for (int k = 0; k < 7; ++k)
            aligner.addAnchor({ double(k), 0 }, { double(k), 0 }, k, 3);
        // Seven anchors go in and six stay: the one with time 0 is dropped, so the front is now
        // the one with time 1.
        QCOMPARE(aligner.anchors().size(), size_t(6));
        QCOMPARE(aligner.anchors().front().t, 1.0);
        // An anchor from another segment discards the six held so far.
        aligner.addAnchor({ 0, 0 }, { 0, 0 }, 9, 4);
        QCOMPARE(aligner.anchors().size(), size_t(1));
        QCOMPARE(aligner.segment(), 4);

        const auto soft = pair(3, 0, 3, 0);
        // One anchor pins a position but leaves the rotation open, so there is nothing to solve
        // until the soft pair adds a second point 3 m away.
        QVERIFY(!aligner.solve(4));
        QVERIFY(!aligner.solve(3, soft)); // other segment: only the soft pair
        const auto withSoft = aligner.solve(4, soft);
        QVERIFY(withSoft);
        // The soft pair takes part in the fit but is not counted as an anchor.
        QCOMPARE(withSoft->anchors, 1);
        QCOMPARE(withSoft->rmsM, 0.0);

        aligner.reset();
        aligner.addAnchor({ 0, 0 }, { 0, 0 }, 0, 1);
        aligner.addAnchor({ 2, 0 }, { 2, 0 }, 1, 1);
        QVERIFY(!aligner.solve(1)); // 2 m baseline < 2.5 m
        aligner.reset();
        aligner.addAnchor({ 0, 0 }, { 0, 0 }, 0, 1);
        aligner.addAnchor({ 3, 0 }, { 3, 0 }, 1, 1);
        const auto two = aligner.solve(1);
        QVERIFY(two);
        QCOMPARE(two->anchors, 2);
        QCOMPARE(two->rmsM, 0.0);
        QVERIFY(!ARRouteAligner::fit(
            { { { 0, 0 }, { 0, 0 }, 0, 0 }, { { 5, 0 }, { 5, 0 }, 0, 0 } }, 2.5)); // no weight
        // The second coordinate changes sign. That is a mirroring, which a rotation with a shift
        // could not make up for later.
        QCOMPARE(PlanarPoint::fromAR(1, 2), (PlanarPoint { 1, -2 }));
    }

    void removeAnchorTakesBackOneConfirmation()
    {
        ARRouteAligner aligner;
        aligner.addAnchor({ 0, 0 }, { 0, 0 }, 10, 1);
        aligner.addAnchor({ 3, 0 }, { 3, 0 }, 20, 1);
        aligner.addAnchor({ 5, 0 }, { 9, 9 }, 30, 1);
        QVERIFY(aligner.removeAnchor(30));
        QCOMPARE(aligner.anchors().size(), size_t(2));
        QCOMPARE(aligner.anchors().back().t, 20.0);
        // The two anchors left are 3 m apart, above the 2.5 m minimum, so solve() has a value to
        // dereference.
        QCOMPARE(aligner.solve(1)->rmsM, 0.0); // the wrong pair no longer bends the fit
        QVERIFY(!aligner.removeAnchor(30));
        QVERIFY(!aligner.removeAnchor(99));
        QCOMPARE(aligner.anchors().size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestARRouteAligner)
#include "tst_arroutealigner.moc"
