// SPDX-License-Identifier: MIT
// Shortest walks over the sample campus: the helper trace and route writers use.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuspathfinder.h"

#include <QtTest>

using namespace qvn::campus;

namespace {

// The campus is built on the first call and shared by all tests. It is handed out as const because
// the finders and room pointers in the tests refer to it.
const CampusModel &sample()
{
    static const CampusModel m = CampusGenerator::generate({ 1, 1 });
    return m;
}

// Edges have no direction here: a stored edge 5–9 is found for 5, 9 and for 9, 5. The result
// points into the model's own list, and is null if no edge joins the two nodes.
const CampusEdge *edgeBetween(const CampusModel &m, qint64 a, qint64 b)
{
    for (const CampusEdge &e : m.edges()) {
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
            return &e;
    }
    return nullptr;
}

} // namespace

// The walks are checked against the model rather than against stored routes: consecutive nodes
// must share an edge, and the edge lengths must add up to the reported length. The tests differ in
// the two option flags passed to path() and in which rooms they start and end.
class TestCampusPathFinder : public QObject
{
    Q_OBJECT
private slots:
    // From a room on the top floor of one building to a room in the basement of another.
    void walksAcrossBuildings_data()
    {
        QTest::addColumn<bool>("stepFree");
        QTest::newRow("any") << false;
        QTest::newRow("step-free") << true;
    }
    void walksAcrossBuildings()
    {
        QFETCH(bool, stepFree);
        const CampusModel &m = sample();
        const CampusRoom *from = m.room(QStringLiteral("QHV.NW.3.01"));
        const CampusRoom *to = m.room(QStringLiteral("QHV.HG.U1.01"));
        QVERIFY(from && to);
        CampusPathFinder finder(m);
        double length = 0;
        const QList<qint64> walk = finder.path(from->nodeId, to->nodeId, { stepFree, true }, &length);
        // This also rules out an empty list, on which first() and last() must not be called.
        QVERIFY(walk.size() > 10);
        QCOMPARE(walk.first(), from->nodeId);
        QCOMPARE(walk.last(), to->nodeId);
        double sum = 0;
        bool outdoors = false;
        // Starting at 1 pairs each node with the one before it, so a walk of n nodes is checked
        // over n - 1 edges.
        for (qsizetype i = 1; i < walk.size(); ++i) {
            const CampusEdge *e = edgeBetween(m, walk[i - 1], walk[i]);
            QVERIFY(e);
            sum += e->lengthM;
            if (stepFree)
                QVERIFY(e->kind != EdgeKind::Stairs && e->kind != EdgeKind::StepsOut);
            outdoors |= m.node(walk[i])->levelId == QStringLiteral("OUT");
        }
        QVERIFY(outdoors);
        // The finder may add the same lengths in another order, so the sums are compared with a
        // tolerance.
        QVERIFY(std::abs(sum - length) < 1e-6);
        // No walk can be shorter than the straight line between the two rooms.
        QVERIFY(length >= m.frame().distanceM(from->center, to->center));
    }

    void stepFreeIsNeverShorter()
    {
        const CampusModel &m = sample();
        CampusPathFinder finder(m);
        const qint64 a = m.room(QStringLiteral("QHV.HG.3.01"))->nodeId;
        const qint64 b = m.room(QStringLiteral("QHV.HG.E.01"))->nodeId;
        double any = 0, stepFree = 0;
        QVERIFY(!finder.path(a, b, { false, true }, &any).isEmpty());
        QVERIFY(!finder.path(a, b, { true, true }, &stepFree).isEmpty());
        // Step-free walks choose from fewer edges, so the best one can only be as long or longer.
        // Equality is allowed, as the shortest walk may have no steps anyway.
        QVERIFY(stepFree >= any);
    }

    void closedRoomsAreNotCrossed()
    {
        const CampusModel &m = sample();
        CampusPathFinder finder(m);
        const CampusRoom *from = m.room(QStringLiteral("QHV.FO.E.01"));
        const CampusRoom *to = m.room(QStringLiteral("QHV.HG.2.03"));
        const QList<qint64> walk = finder.path(from->nodeId, to->nodeId, { false, false });
        QVERIFY(!walk.isEmpty());
        for (qint64 id : walk) {
            const QString &room = m.node(id)->roomId;
            const CampusRoom *r = m.room(room);
            // The order matters: a node outside any room has an empty room id and no room to
            // dereference, so that case must be settled first. The two end rooms are exempt
            // because the walk has to enter them.
            QVERIFY(room.isEmpty() || room == from->id || room == to->id || !CampusModel::isSearchable(*r));
        }
    }

    void unknownNodesGiveNoWalk()
    {
        CampusPathFinder finder(sample());
        QVERIFY(finder.path(1, 999999).isEmpty());
        QVERIFY(finder.path(-4, 1).isEmpty());
        // A walk from a node to itself is that one node, which keeps it distinct from the empty
        // list that means no walk.
        QCOMPARE(finder.path(1, 1), QList<qint64> { 1 });
    }
};

QTEST_GUILESS_MAIN(TestCampusPathFinder)
#include "tst_campuspathfinder.moc"
