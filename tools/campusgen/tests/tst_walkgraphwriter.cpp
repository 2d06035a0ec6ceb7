// SPDX-License-Identifier: MIT
// The walk-graph writer: the phone's router reads the file and finds the model's floors, rooms,
// stairwells and lifts in it, and routes between buildings.
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::campus;

// Writes the sample campus as a walk graph, loads the file with the router's own NavGraph reader
// and compares the result with the model. It goes from the general to the particular: counts and
// campus name, then shafts edge by edge, then connectedness, and last snapping and planning for
// single rooms. The shaft checks rely on the count checks before them, because they use one edge
// index for both sides.
class TestWalkGraphWriter : public QObject
{
    Q_OBJECT

private slots:
    void routerReadsTheModel()
    {
        const CampusModel model = CampusGenerator::generate({ 1, 1 });
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("graph"));
        QVERIFY(writer);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        QFile file(dir.filePath(QStringLiteral("graph/tavrin.v2.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::string loadError;
        const auto graph = NavGraph::fromJson(bytes.toStdString(), &loadError);
        QVERIFY2(graph, loadError.c_str());
        const NavGraph &g = *graph;

        QCOMPARE(g.nodeCount(), int(model.nodes().size()));
        QCOMPARE(g.edgeCount(), int(model.edges().size()));
        QCOMPARE(g.schema, 2);
        QCOMPARE(QString::fromStdString(g.campus), model.info().campusWord);

        // Each model shaft is one shaft of the router, of the same kind and building.
        QHash<QString, int> shaftOf;
        // Index e means the same edge in the router and in the model, so the writer and the reader
        // have to keep the model's edge order.
        for (int e = 0; e < g.edgeCount(); ++e) {
            const CampusEdge &edge = model.edges()[e];
            if (edge.shaftId.isEmpty())
                continue;
            const int s = g.edgeShaft[std::size_t(e)];
            // Shaft numbers start at 1, which is why shaftSlots() is one more than the number of
            // shafts below.
            QVERIFY(s > 0);
            // The first edge of a shaft has no entry yet, so the default s makes the check pass
            // and the number is stored. If that was 3, a later edge of the same shaft numbered 4
            // fails.
            QCOMPARE(shaftOf.value(edge.shaftId, s), s);
            shaftOf.insert(edge.shaftId, s);
            const CampusShaft *shaft = model.shaft(edge.shaftId);
            QCOMPARE(bool(g.shaftIsLift[std::size_t(s)]), shaft->kind == ShaftKind::Lift);
            QCOMPARE(QString::fromStdString(g.shaftBld[std::size_t(s)]), shaft->building);
        }
        // Only shafts met on an edge are in the table, so equal sizes mean that no model shaft was
        // left without one.
        QCOMPARE(shaftOf.size(), model.shafts().size());
        QCOMPARE(g.shaftSlots(), int(model.shafts().size()) + 1);

        // One campus: every node reachable when every access class is allowed.
        const auto &all = g.comp[std::size_t(NavGraph::componentVariant(false, 3, false))];
        // Labels number the connected parts, so a single label 0 on all nodes means nothing is cut
        // off.
        QVERIFY(std::all_of(all.begin(), all.end(), [](int label) { return label == 0; }));

        // Snapping into a room lands inside it; routes reach rooms in every building.
        const CampusEntrance &from = model.entrances().first();
        // Every searchable room except toilets is snapped, but only the first twelve outside the
        // entrance's building are routed to.
        int routed = 0;
        for (const CampusRoom &room : model.rooms()) {
            if (!CampusModel::isSearchable(room) || room.kind == RoomKind::Toilet)
                continue;
            const auto snapped
                = g.snap(room.center.lon, room.center.lat, room.levelId.toStdString(), room.id.toStdString());
            QVERIFY(snapped);
            // Passing the room id must yield a node of that very room, not of a neighbour that
            // happens to be nearer.
            QCOMPARE(g.roomIds[std::size_t(g.nodeRoom[std::size_t(snapped->node)])], room.id.toStdString());
            if (routed >= 12 || room.building == from.building)
                continue;
            RouteQuery q;
            q.startLon = from.pos.lon;
            q.startLat = from.pos.lat;
            q.startLevel = from.levelId.toStdString();
            q.destinationLon = room.center.lon;
            q.destinationLat = room.center.lat;
            q.destinationLevel = room.levelId.toStdString();
            q.destinationRoom = room.id.toStdString();
            q.destinationName = room.name.toStdString();
            q.stepFree = true;
            const auto plan = RoutePlanner::plan(g, q);
            QVERIFY2(plan, qPrintable(room.id));
            QVERIFY(plan->route.distanceM > 0);
            ++routed;
        }
        // Also fails if the campus has fewer than twelve such rooms, so the loop can't pass
        // without having planned anything.
        QCOMPARE(routed, 12);
    }
};

QTEST_GUILESS_MAIN(TestWalkGraphWriter)
#include "tst_walkgraphwriter.moc"
