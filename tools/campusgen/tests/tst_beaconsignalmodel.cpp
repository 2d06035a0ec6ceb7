// SPDX-License-Identifier: MIT
// The harder world's walls: counted on the straight line between phone and beacon, a wall two
// areas share counted once.
#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/campusgenerator.h"

#include <QtTest>

using namespace qvn::campus;

class TestBeaconSignalModel : public QObject
{
    Q_OBJECT

    CampusModel m_model;

    // Centre of the first room of `kind` on HG's ground level north (or south) of the corridor,
    // and its neighbour along the corridor.
    QList<CampusXY> roomsOnSide(bool north) const
    {
        const CampusRoom *corridor = m_model.room(QStringLiteral("QHV.HG.E.C"));
        const double cy = m_model.frame().toXY(corridor->center).y;
        QList<CampusXY> out;
        for (const CampusRoom *r : m_model.roomsOn(QStringLiteral("QHV.HG.E"))) {
            const CampusXY p = m_model.frame().toXY(r->center);
            // Only the rooms along this corridor: the courtyard wings lie south of it too.
            const CampusDoor *door = m_model.doorOf(r->id);
            if (r->kind != RoomKind::Corridor && r->shaftId.isEmpty() && (p.y > cy) == north && door
                && door->corridorId == corridor->id)
                out.append(p);
        }
        std::sort(out.begin(), out.end(), [](CampusXY a, CampusXY b) { return a.x < b.x; });
        return out;
    }

private slots:
    void initTestCase() { m_model = CampusGenerator::generate({ 1, 1 }); }

    void wallsBetween_data()
    {
        QTest::addColumn<int>("from"); // 0 corridor, 1 north room, 2 its east neighbour, 3 south room
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("walls");
        QTest::newRow("same place") << 1 << 1 << 0;
        QTest::newRow("corridor to a room") << 0 << 1 << 1;
        QTest::newRow("next room") << 1 << 2 << 1;
        QTest::newRow("across the corridor") << 1 << 3 << 2;
    }
    void wallsBetween()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, walls);
        const QList<CampusXY> north = roomsOnSide(true);
        const QList<CampusXY> south = roomsOnSide(false);
        QVERIFY(north.size() >= 3 && !south.isEmpty());
        const CampusXY a = north[1];
        const CampusXY corridor { a.x,
            m_model.frame().toXY(m_model.room(QStringLiteral("QHV.HG.E.C"))->center).y };
        // The south room nearest in x to the north one, so the line crosses the corridor only.
        CampusXY across = south.first();
        for (const CampusXY &p : south) {
            if (std::abs(p.x - a.x) < std::abs(across.x - a.x))
                across = p;
        }
        const QList<CampusXY> places { corridor, a, north[2], { a.x, across.y } };
        const BeaconSignalModel signal(m_model);
        QCOMPARE(signal.wallsBetween(QStringLiteral("QHV.HG.E"), places[from], places[to]), walls);
        QCOMPARE(signal.wallsBetween(QStringLiteral("QHV.HG.E"), places[to], places[from]), walls);
    }
};

QTEST_GUILESS_MAIN(TestBeaconSignalModel)
#include "tst_beaconsignalmodel.moc"
