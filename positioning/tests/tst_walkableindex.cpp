// SPDX-License-Identifier: MIT
#include "positioning/walkableindex.h"

#include <QtTest>
#include <random>

using namespace qvn;

namespace {

// Checks the grid index against plain linear scans that serve as the reference answers. makeCloud
// scatters points on a half-metre lattice, and bruteNearest and bruteWithin scan them in index
// order with the same double arithmetic as the index, so results can be compared exactly rather
// than within a tolerance. One data-driven test runs thousands of seeded queries through both
// sides for dense and sparse grids. The remaining tests pin down hand-made cases: points at
// exactly the radius, ties, points outside the grid's range and unusable input.
struct Cloud
{
    std::vector<float> points;
    std::vector<uint8_t> level;
};

// Points on a 0.5 m lattice (so exact distances and ties are common), spread over `extentM`.
Cloud makeCloud(uint32_t seed, int n, double extentM, int levels)
{
    std::mt19937 rng(seed);
    // The bounds are inclusive, so an extent of 80 gives cells 0 to 160 and x from -100 to -20.
    // Multiples of 0.5 of this size are exact in float, which keeps equal distances truly equal.
    std::uniform_int_distribution<int> cell(0, int(extentM * 2));
    std::uniform_int_distribution<int> lv(0, levels - 1);
    Cloud c;
    for (int i = 0; i < n; ++i) {
        c.points.push_back(float(cell(rng) * 0.5 - 100));
        c.points.push_back(float(cell(rng) * 0.5 + 40));
        c.level.push_back(uint8_t(lv(rng)));
    }
    return c;
}

int bruteNearest(const Cloud &c, int level, double x, double y, double r)
{
    int best = -1;
    // Starting at r² with a strict comparison leaves out points at exactly r, so a radius of 0
    // finds nothing.
    double bestD = r * r;
    for (size_t i = 0; i < c.level.size(); ++i) {
        if (c.level[i] != level)
            continue;
        const double dx = double(c.points[2 * i]) - x;
        const double dy = double(c.points[2 * i + 1]) - y;
        const double d = dx * dx + dy * dy;
        if (d < bestD) { // first (lowest) index wins ties
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

std::vector<int> bruteWithin(const Cloud &c, int level, double x, double y, double r)
{
    std::vector<int> out;
    for (size_t i = 0; i < c.level.size(); ++i) {
        const double dx = double(c.points[2 * i]) - x;
        const double dy = double(c.points[2 * i + 1]) - y;
        if (c.level[i] == level && dx * dx + dy * dy <= r * r)
            out.push_back(int(i));
    }
    return out;
}

} // namespace

class TestWalkableIndex : public QObject
{
    Q_OBJECT
private slots:
    void equalsBruteForce_data()
    {
        QTest::addColumn<double>("extentM");
        QTest::addColumn<double>("cellM");
        QTest::addColumn<int>("points");
        QTest::newRow("building, dense grid") << 80.0 << 1.0 << 3000;
        QTest::newRow("coarse cells") << 80.0 << 2.5 << 3000;
        // Three levels of roughly 3000 × 3000 cells come to about 27 million, above the dense
        // limit of 2^23, so this row exercises the hash. It still stays below 4096 cells per axis,
        // so no point drops out of the index.
        QTest::newRow("spread campus, sparse grid") << 3000.0 << 1.0 << 3000;
    }
    void equalsBruteForce()
    {
        QFETCH(double, extentM);
        QFETCH(double, cellM);
        QFETCH(int, points);
        const Cloud c = makeCloud(11, points, extentM, 3);
        const WalkableIndex index(c.points, c.level, cellM);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> pick(0, points - 1);
        std::uniform_real_distribution<double> jitter(-3, 3);
        const double radii[] = { 0.0, 0.5, 1.0, 1.5, 2.0, 4.0, 6.0 };
        for (int q = 0; q < 3000; ++q) {
            const int i = pick(rng);
            // Half the queries sit exactly on the lattice, where exact-radius and tie cases arise.
            const double x = c.points[size_t(2 * i)] + (q % 2 ? std::round(jitter(rng)) * 0.5 : jitter(rng));
            const double y
                = c.points[size_t(2 * i + 1)] + (q % 2 ? std::round(jitter(rng)) * 0.5 : jitter(rng));
            // The cycles of 2, 7 and 3 share no factor, so every mix of lattice or free position,
            // radius and level comes round once in 42 queries.
            const double r = radii[q % 7];
            const int level = q % 3;
            QCOMPARE(index.nearest(level, x, y, r), bruteNearest(c, level, x, y, r));
            std::vector<int> got;
            index.within(level, x, y, r, [&](int j) { got.push_back(j); });
            // The index reports matches cell by cell, while the reference list ascends by index,
            // so the order must be levelled first.
            std::sort(got.begin(), got.end());
            QCOMPARE(got, bruteWithin(c, level, x, y, r));
        }
    }

    void exactRadiusAndTies()
    {
        const std::vector<float> pts { 0, 0, 2, 0, -2, 0, 0, 5 };
        const std::vector<uint8_t> lv { 2, 0, 0, 1 };
        const WalkableIndex index(pts, lv, 1.0);
        // The only candidate at exactly r is not "closer than r", but it is "within r".
        QCOMPARE(index.nearest(1, 0, 2, 3), -1);
        std::vector<int> seen;
        index.within(1, 0, 2, 3, [&](int j) { seen.push_back(j); });
        QCOMPARE(seen, std::vector<int> { 3 });
        // Points 2 (visited first, its cell lies west) and 1 are equally near: lower index wins.
        QCOMPARE(index.nearest(0, 0, 0, 5), 1);
        // A shift of 0.1 breaks the tie: the distances become 1.9 and 2.1, then the reverse on the
        // next line.
        QCOMPARE(index.nearest(0, 0.1, 0, 5), 1);
        QCOMPARE(index.nearest(0, -0.1, 0, 5), 2);
        QCOMPARE(index.nearest(3, 0, 0, 5), -1); // no such level
    }

    void farAwayAndBadQueries()
    {
        const std::vector<float> pts { 0, 0, 5000, 0 };
        const std::vector<uint8_t> lv { 0, 0 };
        const WalkableIndex index(pts, lv, 1.0);
        // Cells beyond 4095 are never visited: the far point cannot be found at all.
        QCOMPARE(index.nearest(0, 5000, 0, 1), -1);
        // The range check is by cell: x = 4999 falls in cell 5000, and even 10 cells to the west
        // is past the last one, 4095.
        QCOMPARE(index.nearest(0, 4999, 0, 10), -1);
        QCOMPARE(index.nearest(0, 0.5, 0, 1), 0);
        QCOMPARE(index.nearest(0, std::nan(""), 0, 1), -1);
        QCOMPARE(index.nearest(0, 0, 0, std::numeric_limits<double>::infinity()), -1);
        QCOMPARE(index.nearest(-1, 0, 0, 1), -1);
        const WalkableIndex empty({}, {}, 1.0);
        QCOMPARE(empty.nearest(0, 0, 0, 10), -1);
        // The constructor returns before touching the minimum, which keeps its initial infinity.
        QCOMPARE(empty.minX(), std::numeric_limits<double>::infinity());
        const std::vector<float> tooFew { 1 };
        const WalkableIndex broken(tooFew, lv, 1.0);
        // Two level entries need four coordinates, so one value leaves the index empty instead of
        // partly filled.
        QCOMPARE(broken.size(), 0);
    }
};

QTEST_APPLESS_MAIN(TestWalkableIndex)
#include "tst_walkableindex.moc"
