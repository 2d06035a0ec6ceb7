// SPDX-License-Identifier: MIT
#include "map/floorpillplacement.h"

#include <QtTest>
#include <random>

using namespace qvn;

namespace {

QList<NavFloorSlab> slabs(int count, int current)
{
    QList<NavFloorSlab> out;
    for (int i = 0; i < count; ++i)
        out.append({ QString::number(i), QString::number(i), i * 3.0, i * 3.0 + 3, i == current });
    return out;
}

} // namespace

class TestFloorPillPlacement : public QObject
{
    Q_OBJECT

private slots:
    void pillsMoveApartFromTheCurrentFloor()
    {
        const QMap<qsizetype, double> y = FloorPillPlacement::wantedPositions(slabs(3, 1), { 300, 290, 280 });
        QCOMPARE(y, (QMap<qsizetype, double> { { 0, 309 }, { 1, 290 }, { 2, 271 } }));
    }

    void aSlabThatWouldMoveTooFarGetsNoPill()
    {
        // Four floors squeezed into 12 points: the anchor (middle, no current floor) and the
        // nearest neighbours are placed; the outer floors would have to move more than 15.
        const QMap<qsizetype, double> y
            = FloorPillPlacement::wantedPositions(slabs(4, -1), { 306, 302, 298, 294 });
        QCOMPARE(y.value(2), 298.0);
        QCOMPARE(y.value(3), 279.0); // moved exactly the most it may
        QCOMPARE(y.value(1), 317.0);
        QVERIFY(!y.contains(0));
    }

    void unusableInputPlacesNothing()
    {
        QVERIFY(FloorPillPlacement::wantedPositions({}, {}).isEmpty());
        QVERIFY(FloorPillPlacement::wantedPositions(slabs(3, 1), { 300, 290 }).isEmpty());
    }

    /// Any slabs and heights: placed pills keep 19 points apart in list order and none is more
    /// than 15 points from its slab; the anchor is always placed where its slab is.
    void placedPillsNeverOverlapNorStray()
    {
        std::mt19937 random(11);
        for (int round = 0; round < 2000; ++round) {
            const int count = std::uniform_int_distribution<int>(1, 9)(random);
            const int current = std::uniform_int_distribution<int>(-1, count - 1)(random);
            QList<double> ys;
            double y = std::uniform_real_distribution<double>(-50, 900)(random);
            for (int i = 0; i < count; ++i) {
                ys.append(y);
                y -= std::uniform_real_distribution<double>(-5, 40)(random);
            }
            const QMap<qsizetype, double> placed
                = FloorPillPlacement::wantedPositions(slabs(count, current), ys);
            const qsizetype anchor = current >= 0 ? current : count / 2;
            QCOMPARE(placed.value(anchor, -1e9), ys[anchor]);
            double previous = 0;
            bool first = true;
            for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
                QVERIFY(std::abs(it.value() - ys[it.key()]) <= 15 + 1e-9);
                if (!first)
                    QVERIFY2(previous - it.value() >= 19 - 1e-9, qPrintable(QString::number(round)));
                previous = it.value();
                first = false;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFloorPillPlacement)
#include "tst_floorpillplacement.moc"
