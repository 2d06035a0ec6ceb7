// SPDX-License-Identifier: MIT
#include "guidance/guidelevel.h"
#include "guidance/guidepath.h"
#include "guidance/tests/guidetestutil.h"

#include <QtTest>
#include <limits>

using namespace qvn;
using namespace qvn::test;

namespace {

// A random route: walking legs on a few levels joined by stair and lift legs, some with gaps
// between them, some with repeated points.
GuidePath randomPath(Gaussian &rng, int legCount, int pointsPerLeg)
{
    // Corridor is listed twice and is therefore drawn twice as often as any other kind.
    static const QString kinds[] = { "corridor", "stairs", "corridor", "lift", "outdoor", "room_access" };
    std::vector<GuideLeg> legs;
    double x = 0, y = 0;
    for (int i = 0; i < legCount; ++i) {
        // `uniform` stays below its upper bound, so the cast gives an index from 0 to 5.
        const QString kind = kinds[size_t(rng.uniform(0, 6))];
        // The level is drawn independently of the kind of ride, so stairs here need not lead to a
        // different level.
        const QString level = kind == "outdoor" ? QString("OUT") : QString::number(i % 3);
        std::vector<GuideCoord> coords;
        if (rng.uniform(0, 1) < 0.3) { // a gap to the previous leg
            x += rng.uniform(-5, 5);
            y += rng.uniform(-5, 5);
        }
        for (int k = 0; k < pointsPerLeg; ++k) {
            // The point is stored before the step, so the step after a leg's last point also
            // separates that leg from the next one, unless the repeated-point case keeps it in
            // place.
            coords.push_back(at(x, y));
            if (rng.uniform(0, 1) > 0.1) { // sometimes a repeated point
                x += rng.uniform(-30, 30);
                y += rng.uniform(-30, 30);
            }
        }
        legs.emplace_back(level, kind, coords);
    }
    return GuidePath(legs, {});
}

// The best point found by the reference search: arc length, distance from the query point and
// score. An infinite score means that no segment was accepted, which the test uses to decide
// whether a projection must exist.
struct Candidate
{
    double s = 0;
    double offset = qInf();
    double score = qInf();
};

// Nearest point of every accepted segment inside [lo, hi] by dense sampling, then the best
// score: the independent reference for the projection.
Candidate bruteForce(
    const GuidePath &path, GuideXY p, double lo, double hi, double near, const std::vector<char> &accept)
{
    Candidate best;
    const auto &pts = path.points();
    const auto &cum = path.cumulative();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // A segment belongs to the leg of its end vertex, so the bridge over a gap counts to the
        // leg it leads to. The strict comparisons keep segments that touch the window in a single
        // point.
        if (cum[i + 1] < lo || cum[i] > hi || !accept[size_t(path.vertexLeg()[i + 1])])
            continue;
        const double segLen = cum[i + 1] - cum[i];
        double u0 = 0, u1 = 1;
        // Cuts the segment to the window: one from 10 to 20 m with a window of 12 to 15 m is
        // sampled from u = 0.2 to 0.5. A segment without length keeps the full range, which avoids
        // a division by zero.
        if (segLen > 0) {
            u0 = std::clamp((lo - cum[i]) / segLen, 0.0, 1.0);
            u1 = std::clamp((hi - cum[i]) / segLen, 0.0, 1.0);
        }
        Candidate segBest;
        // On a 40 m segment the samples lie 1 cm apart, which sets how closely the test can
        // compare scores.
        const int samples = 4000;
        for (int k = 0; k <= samples; ++k) {
            const double u = u0 + (u1 - u0) * k / samples;
            const double x = pts[i].x + u * (pts[i + 1].x - pts[i].x);
            const double y = pts[i].y + u * (pts[i + 1].y - pts[i].y);
            const double offset = std::hypot(p.x - x, p.y - y);
            if (offset < segBest.offset)
                segBest = { cum[i] + segLen * u, offset, 0 };
        }
        // The pull towards `near` applies after the nearest point of the segment is fixed, so it
        // chooses between segments and does not shift the point within one. At 0.05 per metre, 20
        // m along the path weigh as much as 1 m of offset.
        segBest.score = segBest.offset + 0.05 * std::abs(segBest.s - near);
        if (segBest.score < best.score)
            best = segBest;
    }
    return best;
}

} // namespace

// Tests the path geometry in two ways: random routes from fixed seeds are checked against a
// brute-force search and against general invariants, and small hand-made routes are checked
// against lengths that can be worked out by hand. Coordinates are given in metres from the test
// origin and converted by `at`, hence the small tolerances on lengths.
class TstGuidePath : public QObject
{
    Q_OBJECT

private slots:
    void projectionEqualsBruteForce()
    {
        Gaussian rng(20261212);
        int compared = 0;
        for (int round = 0; round < 40; ++round) {
            // Gives 2 to 6 legs of 2 to 5 points each.
            const GuidePath path = randomPath(rng, 2 + round % 5, 2 + round % 4);
            const double length = path.length();
            for (int q = 0; q < 25; ++q) {
                const GuideXY p { rng.uniform(-150, 150), rng.uniform(-150, 150) };
                const double near = rng.uniform(0, length);
                // The window may begin up to 20 m before the path and may run past its end, so
                // clipping at both ends is exercised.
                double lo = rng.uniform(-20, length);
                double hi = lo + rng.uniform(0, 80);
                // Every fifth query searches the whole path.
                if (q % 5 == 0) {
                    lo = -qInf();
                    hi = qInf();
                }
                // Uses char rather than bool because the elements of a vector of bool cannot be
                // bound to the `auto &` in the loop below.
                std::vector<char> accept(path.legs().size());
                for (auto &a : accept)
                    a = rng.uniform(0, 1) < 0.7;
                const auto got
                    = path.project(p, lo, hi, near, [&](int leg) { return accept[size_t(leg)] != 0; });
                const Candidate want = bruteForce(path, p, lo, hi, near, accept);
                // Both searches must also agree on refusing, when the window or the predicate
                // leaves no segment.
                QCOMPARE(got.has_value(), std::isfinite(want.score));
                if (!got)
                    continue;
                ++compared;
                // Scores are compared instead of positions, since two distant points of the path
                // can score almost the same. The weight must equal the one in `bruteForce`.
                const double gotScore = got->distance + 0.05 * std::abs(got->s - near);
                QVERIFY2(std::abs(gotScore - want.score) < 0.01,
                    qPrintable(QString("score %1 vs %2").arg(gotScore).arg(want.score)));
                // The result must lie inside the window after it is cut to the path, from 0 to its
                // length.
                QVERIFY(got->s >= std::max(lo, 0.0) - 1e-9 && got->s <= std::min(hi, length) + 1e-9);
                // The offset is the distance to the point of the path at s (vertical rides
                // are straight lines in the frame, so this holds for them too).
                const GuideXY onPath = path.point(got->s);
                QVERIFY(std::abs(std::hypot(p.x - onPath.x, p.y - onPath.y) - got->distance) < 1e-6);
            }
        }
        // Of the 1000 queries more than half must find a point; otherwise the test could pass on
        // refusals alone.
        QVERIFY(compared > 500);
    }

    void pointOnPathProjectsToItself()
    {
        Gaussian rng(7);
        for (int round = 0; round < 20; ++round) {
            const GuidePath path = randomPath(rng, 4, 4);
            for (int q = 0; q < 50; ++q) {
                const double s = rng.uniform(0, path.length());
                // With `near` at s itself the true point scores 0, so another part of the path
                // crossing the same spot loses by the pull.
                const auto got = path.project(path.point(s), -qInf(), qInf(), s, [](int) { return true; });
                QVERIFY(got);
                QVERIFY2(std::abs(got->s - s) < 1e-6, qPrintable(QString("%1 vs %2").arg(got->s).arg(s)));
                QVERIFY(got->distance < 1e-6);
            }
        }
    }

    void invariantsOnRandomPaths()
    {
        Gaussian rng(99);
        for (int round = 0; round < 50; ++round) {
            // Gives 1 to 7 legs of 1 to 5 points, so legs with a single point are covered too.
            const GuidePath path = randomPath(rng, 1 + round % 7, 1 + round % 5);
            const size_t n = path.points().size();
            // A path has no vertices or at least two, because a lone point is stored twice.
            QVERIFY(n == 0 || n >= 2);
            QCOMPARE(path.cumulative().size(), n);
            QCOMPARE(path.vertexLeg().size(), n);
            QCOMPARE(path.vertexLevel().size(), n);
            // Arc lengths rise strictly, so repeated points must have been dropped. Two vertices
            // are exempt, since a doubled lone point has length 0.
            for (size_t i = 1; i < n; ++i)
                QVERIFY(path.cumulative()[i] > path.cumulative()[i - 1] || n == 2);
            for (size_t i = 0; i < path.legs().size(); ++i) {
                QVERIFY(path.legStart()[i] <= path.legEnd()[i]);
                // Not an equality: the bridge over a gap may lie between the end of one leg and
                // the start of the next.
                if (i + 1 < path.legs().size())
                    QVERIFY(path.legEnd()[i] <= path.legStart()[i + 1]);
            }
        }
    }

    void verticalLegLength_data()
    {
        QTest::addColumn<double>("extent");
        QTest::addColumn<double>("counted");
        // A ride counts its extent but at least 3 m, so 1 m is raised and 10 m stays.
        QTest::newRow("1 m stairs count 3 m") << 1.0 << 3.0;
        QTest::newRow("exactly 3 m") << 3.0 << 3.0;
        QTest::newRow("10 m stairs count 10 m") << 10.0 << 10.0;
    }

    void verticalLegLength()
    {
        QFETCH(double, extent);
        QFETCH(double, counted);
        // Two corridors of 20 m around the stairs: with an extent of 1 m the whole path counts 20
        // + 3 + 20 = 43 m.
        const GuidePath path(
            { GuideLeg("1", "corridor", line({ { 0, 0 }, { 20, 0 } })),
                GuideLeg("1", "stairs", line({ { 20, 0 }, { 20, extent / 2 }, { 20, extent } })),
                GuideLeg("2", "corridor", line({ { 20, extent }, { 40, extent } })) },
            {});
        QCOMPARE(path.points().size(), size_t(4)); // inner stair points are no vertices
        QVERIFY(std::abs(path.legEnd()[1] - path.legStart()[1] - counted) < 1e-6);
        QVERIFY(std::abs(path.length() - (40 + counted)) < 1e-6);
    }

    void joinsAndGaps()
    {
        const GuidePath touching({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 10, 0 } })),
                                     GuideLeg("1", "corridor", line({ { 10, 0 }, { 10, 10 } })) },
            {});
        // The shared corner at (10, 0) becomes one vertex, which leaves three.
        QCOMPARE(touching.points().size(), size_t(3));
        QVERIFY(std::abs(touching.length() - 20) < 1e-6);
        // From (10, 0) to (13, 4) is 3 m east and 4 m north, a 5 m gap: 10 + 5 + 10 = 25.
        const GuidePath gap({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 10, 0 } })),
                                GuideLeg("1", "corridor", line({ { 13, 4 }, { 23, 4 } })) },
            {});
        QVERIFY(std::abs(gap.length() - 25) < 1e-6); // the 5 m bridge counts
        // The gap adds no vertices of its own; its segment runs from the last vertex of leg 0 to
        // the first of leg 1.
        QCOMPARE(gap.vertexLeg(), (std::vector<int> { 0, 0, 1, 1 }));
    }

    void emptyAndSinglePoint()
    {
        // The leg has no coordinates, but the path has two steps. Each query must still give a
        // defined answer, and each step keeps an anchor, at 0.
        const GuidePath empty({ GuideLeg("1", "corridor", {}) },
            { GuideStep("Go"), GuideStep("Arrive", {}, {}, {}, "arrive") });
        QCOMPARE(empty.length(), 0.0);
        QCOMPARE(empty.point(12), (GuideXY { 0, 0 }));
        QVERIFY(!empty.project({ 1, 1 }, -qInf(), qInf(), 0, [](int) { return true; }));
        QVERIFY(empty.slice(0, 10).empty());
        QCOMPARE(empty.stepAnchors(), (std::vector<double> { 0, 0 }));

        const GuidePath single({ GuideLeg("1", "corridor", line({ { 0, 0 } })) }, {});
        // The lone point is stored twice, so a slice of it still has the two coordinates that a
        // line needs.
        QCOMPARE(single.points().size(), size_t(2));
        QCOMPARE(single.cumulative(), (std::vector<double> { 0, 0 }));
        const auto slices = single.slice(0, 0);
        QCOMPARE(slices.size(), size_t(1));
        QCOMPARE(slices[0].coords.size(), size_t(2));
        QCOMPARE(slices[0].coords[0], slices[0].coords[1]);
    }

    void nonFiniteInput()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The first and third points are not finite and are dropped. The origin then comes from
        // the first finite point, and the length is the 10 m between the two that remain.
        const GuidePath path(
            { GuideLeg("1", "corridor",
                { GuideCoord { nan, 50 }, at(0, 0), GuideCoord { 10, qInf() }, at(10, 0) }) },
            {});
        QCOMPARE(path.origin(), at(0, 0));
        QVERIFY(std::abs(path.length() - 10) < 1e-6);
        // An arc length that is not a number is treated as the start of the path, while a query
        // point that is not a number is refused.
        QCOMPARE(path.point(nan), path.points().front());
        QVERIFY(!path.project({ nan, 0 }, -qInf(), qInf(), 0, [](int) { return true; }));
        QCOMPARE(path.slice(nan, nan).size(), size_t(1));
    }

    void levelNormalisation_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("present");
        QTest::newRow("OUT") << "OUT" << false;
        QTest::newRow("empty") << "" << false;
        // The match on OUT is case-sensitive.
        QTest::newRow("out lower case stays") << "out" << true;
        QTest::newRow("2") << "2" << true;
    }

    void levelNormalisation()
    {
        QFETCH(QString, given);
        QFETCH(bool, present);
        const std::optional<QString> want = present ? std::optional<QString>(given) : std::nullopt;
        // The same rule must hold for the function itself and for legs, steps and fixes, so that
        // their levels can be compared directly.
        QCOMPARE(GuideLevel::normalize(given), want);
        QCOMPARE(GuideLeg(given, "corridor", {}).levelId, want);
        QCOMPARE(GuideStep("t", given).levelId, want);
        QCOMPARE(GuideFix(0, 0, given, 1, 0).levelId, want);
    }

    void anchorsFromStartDistances()
    {
        // length 110, route distance 100: start distances scale by 1.1.
        const std::vector<GuideLeg> legs { GuideLeg("1", "corridor", line({ { 0, 0 }, { 110, 0 } })) };
        const GuidePath path(legs,
            { GuideStep("a", {}, {}, 0.0), GuideStep("b", {}, {}, 50.0), GuideStep("c", {}, {}, 40.0),
                GuideStep("d", {}, {}, 500.0) },
            100.0);
        // The third step starts at 40 and would scale to 44, but is held at the 55 of the step
        // before it. The fourth would scale to 550 and is cut to the length, 110.
        const auto &a = path.stepAnchors();
        QCOMPARE(a.size(), size_t(4));
        QCOMPARE(a[0], 0.0);
        QVERIFY(std::abs(a[1] - 55) < 1e-9);
        QVERIFY(std::abs(a[2] - 55) < 1e-9); // never backwards
        QVERIFY(std::abs(a[3] - path.length()) < 1e-9); // never beyond the end
    }

    // Start distances that count the stairs shorter than the path does: the step after them
    // still begins on the floor it names, where the level of the path agrees with it.
    void stepAfterStairsAnchorsOnItsFloor_data()
    {
        QTest::addColumn<double>("stairsCountedM");
        QTest::newRow("stairs counted 0 m") << 0.0;
        QTest::newRow("stairs counted 1 m") << 1.0;
        QTest::newRow("stairs counted as walked") << 3.0;
    }
    void stepAfterStairsAnchorsOnItsFloor()
    {
        QFETCH(double, stairsCountedM);
        // The stairs span 1 m and count 3 m, so floor 3 begins at 20 + 3 = 23 of 43 m. With the
        // stairs counted as 0 m, the third step scales to 20 * 43 / 40 = 21.5, still on the
        // stairs, and must be moved on to 23.
        const GuidePath path({ GuideLeg("E", "corridor", line({ { 0, 0 }, { 20, 0 } })),
                                 GuideLeg("E", "stairs", line({ { 20, 0 }, { 20, 1 } })),
                                 GuideLeg("3", "corridor", line({ { 20, 1 }, { 40, 1 } })) },
            { GuideStep("Walk", "E", 20.0, 0.0, "straight"),
                GuideStep("Take the stairs", "E", stairsCountedM, 20.0, "stairs-up"),
                GuideStep("Continue on floor 3", "3", 20.0, 20.0 + stairsCountedM, "straight"),
                GuideStep("Arrive", "3", {}, 40.0 + stairsCountedM, "arrive") },
            40.0 + stairsCountedM);
        const auto &a = path.stepAnchors();
        QCOMPARE(a.size(), size_t(4));
        QVERIFY(a[2] >= path.legStart()[2] - 1e-9);
        // At the boundary between two legs the later one gives the level, so an anchor exactly at
        // 23 is already on floor 3.
        QCOMPARE(path.levelId(a[2]), std::optional<QString>("3"));
        QVERIFY(a[3] >= a[2]);
    }

    void anchorsByLegs()
    {
        // The steps have no start distances, so their anchors come from matching them to legs. One
        // lift step covers two lift legs and belongs at the start of the first.
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 30, 0 } })),
                                 GuideLeg("1", "lift", line({ { 30, 0 }, { 30, 1 } })),
                                 GuideLeg("2", "lift", line({ { 30, 1 }, { 30, 2 } })),
                                 GuideLeg("3", "corridor", line({ { 30, 2 }, { 30, 42 } })) },
            { GuideStep("Walk", {}, 30.0, {}, "straight"), GuideStep("Take the lift", {}, {}, {}, "lift"),
                GuideStep("Arrive", {}, {}, {}, "arrive"), GuideStep("After", {}, 5.0, {}, "straight") });
        const auto &a = path.stepAnchors();
        QCOMPARE(a[0], 0.0);
        QCOMPARE(a[1], path.legStart()[1]); // first lift leg
        QCOMPARE(a[2], path.length()); // "arrive" at the end …
        QCOMPARE(a[3], path.length()); // … and everything after it
    }

    void legLevelAndBearing()
    {
        // The path runs 10 m north and then 10 m east, so the expected bearings are 0 and 90.
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 0, 10 } })),
                                 GuideLeg("1", "corridor", line({ { 0, 10 }, { 10, 10 } })) },
            {});
        QCOMPARE(path.legIndex(5), 0);
        QCOMPARE(path.legIndex(10), 1); // the later leg at a boundary
        QCOMPARE(path.levelId(15), std::optional<QString>("1"));
        QVERIFY(std::abs(path.bearing(0, 8) - 0) < 1e-6);
        QVERIFY(std::abs(path.bearing(12, 8) - 90) < 1e-6);
        QVERIFY(std::abs(path.bearing(20, 8) - 90) < 1e-6); // looks behind at the end
        // Nothing to look along: a single point, or a short path looked at from both ends at once.
        const GuidePath single({ GuideLeg("1", "corridor", line({ { 3, 3 } })) }, {});
        // Without a direction to measure, the bearing is 0, the same value as due north.
        QCOMPARE(single.bearing(0, 8), 0.0);
        const GuidePath tiny({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 0.05, 0.05 } })) }, {});
        QCOMPARE(tiny.bearing(0.0, 8), 0.0); // every segment under 0.1 m
        // At 0.3 m this path is far shorter than the 8 m look-ahead, but its segment is longer
        // than 0.1 m.
        const GuidePath shortPath({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 0.3, 0 } })) }, {});
        QVERIFY(std::abs(shortPath.bearing(0.0, 8) - 90) < 1e-6); // falls back to a segment
    }

    void slices()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 10, 0 } })),
                                 GuideLeg("1", "stairs", line({ { 10, 0 }, { 10, 1 } })),
                                 GuideLeg("2", "corridor", line({ { 10, 1 }, { 20, 1 } })) },
            {});
        // The stairs count 3 m, so the legs cover 0 to 10, 10 to 13 and 13 to 23. The slice takes
        // the last 5 m of the first, the whole stairs and 2 m of the last.
        const auto parts = path.slice(5, 15);
        QCOMPARE(parts.size(), size_t(3));
        QCOMPARE(parts[0].legIndex, 0);
        QCOMPARE(parts[1].kind, QString("stairs"));
        QCOMPARE(parts[2].levelId, std::optional<QString>("2"));
        // The outer ends are interpolated at the exact cut positions rather than moved to the
        // nearest vertex.
        QCOMPARE(parts[0].coords.front(), path.coordAt(5));
        QCOMPARE(parts[2].coords.back(), path.coordAt(15));
    }

    void windowAndPredicateRefusals()
    {
        const GuidePath path({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 10, 0 }, { 20, 0 } })) }, {});
        // Three reasons to refuse: a window past the end of the 20 m path, a window whose end lies
        // before its start, and a predicate that accepts no leg.
        QVERIFY(!path.project({ 5, 1 }, 30, 40, 0, [](int) { return true; }));
        QVERIFY(!path.project({ 5, 1 }, 5, 4, 0, [](int) { return true; }));
        QVERIFY(!path.project({ 5, 1 }, -qInf(), qInf(), 0, [](int) { return false; }));
        // Back and forth over the same line: the copy nearer to `near` wins by the pull.
        const GuidePath twice({ GuideLeg("1", "corridor", line({ { 0, 0 }, { 20, 0 }, { 0, 0 } })) }, {});
        // The point (5, 2) is 2 m from the path at s = 5 and again at s = 35. With `near` at 36
        // the scores are 2 + 0.05 * 31 = 3.55 and 2 + 0.05 * 1 = 2.05, so the way back wins.
        const auto got = twice.project({ 5, 2 }, -qInf(), qInf(), 36, [](int) { return true; });
        QVERIFY(got);
        QVERIFY(std::abs(got->s - 35) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TstGuidePath)
#include "tst_guidepath.moc"
