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

    /// Floors drawn closer than a pill's height still each get a pill: the pills stack 19
    /// points apart from the current floor outwards, and those moved more than 15 points from
    /// their floor are drawn with a leader to it (the main building's top floor went without a
    /// pill before).
    void everyFloorGetsAPill_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<double>>("ys");
        QTest::addColumn<QList<double>>("pills");
        QTest::addColumn<QList<bool>>("leaders");
        QTest::newRow("three above, 13.5 apart")
            << 1 << QList<double> { 320, 300, 286.5, 273, 259.5 } << QList<double> { 320, 300, 281, 262, 243 }
            << QList<bool> { false, false, false, false, true };
        QTest::newRow("four squeezed into 12, no current floor")
            << -1 << QList<double> { 306, 302, 298, 294 } << QList<double> { 336, 317, 298, 279 }
            << QList<bool> { true, false, false, false };
        QTest::newRow("far apart: beside their floors")
            << 0 << QList<double> { 400, 350, 300 } << QList<double> { 400, 350, 300 }
            << QList<bool> { false, false, false };
    }
    void everyFloorGetsAPill()
    {
        QFETCH(int, current);
        QFETCH(QList<double>, ys);
        QFETCH(QList<double>, pills);
        QFETCH(QList<bool>, leaders);
        const QMap<qsizetype, double> y
            = FloorPillPlacement::wantedPositions(slabs(int(ys.size()), current), ys);
        QCOMPARE(y.values(), pills);
        for (qsizetype i = 0; i < ys.size(); ++i)
            QCOMPARE(FloorPillPlacement::needsLeader(y.value(i), ys[i]), leaders[i]);
    }

    void unusableInputPlacesNothing()
    {
        QVERIFY(FloorPillPlacement::wantedPositions({}, {}).isEmpty());
        QVERIFY(FloorPillPlacement::wantedPositions(slabs(3, 1), { 300, 290 }).isEmpty());
    }

    /// Any slabs and heights: every slab gets a pill, pills keep 19 points apart in list order,
    /// the anchor's sits where its slab is, and a pill moves off its slab only as far as the
    /// spacing needs (towards the outside, never past its slab towards the anchor).
    void pillsNeverOverlapAndMoveOnlyAsFarAsNeeded()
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
            QCOMPARE(placed.size(), qsizetype(count));
            const qsizetype anchor = current >= 0 ? current : count / 2;
            QCOMPARE(placed.value(anchor, -1e9), ys[anchor]);
            const QString where = QString::number(round);
            for (qsizetype i = 1; i < count; ++i)
                QVERIFY2(placed[i - 1] - placed[i] >= 19 - 1e-9, qPrintable(where));
            for (qsizetype i = 0; i < count; ++i) {
                if (i == anchor || std::abs(placed[i] - ys[i]) < 1e-9)
                    continue;
                // Moved: then exactly one gap from its neighbour towards the anchor, outwards.
                const qsizetype inner = i > anchor ? i - 1 : i + 1;
                QVERIFY2(std::abs(std::abs(placed[inner] - placed[i]) - 19) < 1e-9, qPrintable(where));
                QVERIFY2(i > anchor ? placed[i] < ys[i] : placed[i] > ys[i], qPrintable(where));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFloorPillPlacement)
#include "tst_floorpillplacement.moc"
