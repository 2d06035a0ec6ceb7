// SPDX-License-Identifier: MIT
// Walk graph loading: row rules, defaults, shafts, rooms, components and edge identifiers.
#include "guidance/routing/navgraph.h"
#include "randomgraph.h"

#include <QtTest>
#include <numeric>

using namespace qvn;

namespace {

// Checks the loader by feeding it small JSON documents and comparing the tables it builds with
// expected values written out by hand. Most tests go through load, which logs the loader's reason
// and returns null on failure, so they verify the pointer before using it. Nodes and edges are
// rendered as short texts, which lets a whole list be compared in one step and makes a mismatch
// readable. Component labels are the exception: they are checked on random graphs against an
// independent union-find.
std::shared_ptr<const NavGraph> load(const QByteArray &json)
{
    std::string error;
    auto graph = NavGraph::fromJson(std::string_view(json.constData(), std::size_t(json.size())), &error);
    if (!graph)
        qWarning("load failed: %s", error.c_str());
    return graph;
}

// Numbers use the default format of up to six significant digits, so 11.0 prints as 11. Chained
// arg calls also scan text already inserted, so test ids must not contain markers such as %2.
QString nodeText(const NavGraph::Node &n)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(QString::fromStdString(n.id))
        .arg(n.pos.lon)
        .arg(n.pos.lat)
        .arg(QString::fromStdString(n.level));
}

// The length is fixed at three decimals, so a computed length shows as 10.000 despite rounding in
// the last bits. A negative room index means no room and prints as a dash.
QString edgeText(const NavGraph &g, int e)
{
    return QStringLiteral("%1-%2 len=%3 kind=%4 ver=%5 conf=%6 room=%7 acc=%8")
        .arg(QString::fromStdString(g.nodes[std::size_t(g.edgeA[std::size_t(e)])].id))
        .arg(QString::fromStdString(g.nodes[std::size_t(g.edgeB[std::size_t(e)])].id))
        .arg(g.edgeLen[std::size_t(e)], 0, 'f', 3)
        .arg(QString::fromLatin1(NavGraph::kindText(g.edgeKind[std::size_t(e)])))
        .arg(int(g.edgeVerified[std::size_t(e)]))
        .arg(g.edgeConf[std::size_t(e)])
        .arg(g.edgeRoom[std::size_t(e)] < 0
                ? QStringLiteral("-")
                : QString::fromStdString(g.roomIds[std::size_t(g.edgeRoom[std::size_t(e)])]))
        .arg(int(g.edgeAccess[std::size_t(e)]));
}

// Components by plain union-find over the usable edges of one variant.
std::vector<int> referenceComponents(const NavGraph &g, int t, int limit, bool stepFree)
{
    std::vector<int> parent(std::size_t(g.nodeCount()));
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the root and points each visited node straight at it on the way back, which keeps
    // later lookups short.
    std::function<int(int)> find = [&](int x) {
        return parent[std::size_t(x)] == x ? x : parent[std::size_t(x)] = find(parent[std::size_t(x)]);
    };
    for (int e = 0; e < g.edgeCount(); ++e) {
        const int c = g.edgeClass[std::size_t(t)][std::size_t(e)];
        const auto k = g.edgeKind[std::size_t(e)];
        // The limit is exclusive: limit 1 admits class 0 only, limit 3 admits classes 0 to 2.
        // Step-free drops stairs and outdoor steps but keeps lifts and ramps.
        if (c >= limit || (stepFree && (k == NavGraph::Kind::stairs || k == NavGraph::Kind::stepsOut)))
            continue;
        parent[std::size_t(find(g.edgeA[std::size_t(e)]))] = find(g.edgeB[std::size_t(e)]);
    }
    // Roots are read only after the last union, since a later union could change them. Which node
    // ends up as root is arbitrary, so only equality between two entries means anything.
    std::vector<int> roots(std::size_t(g.nodeCount()));
    for (int v = 0; v < g.nodeCount(); ++v)
        roots[std::size_t(v)] = find(v);
    return roots;
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot named before the suffix, which then runs once per row. The column names there must match
// the QFETCH names.
class TestNavGraph : public QObject
{
    Q_OBJECT

private slots:
    void rejectsUnusableDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("not json") << QByteArray("{nodes:") << "not JSON";
        QTest::newRow("empty") << QByteArray("") << "not JSON";
        QTest::newRow("array") << QByteArray("[]") << "the top level is not an object";
        QTest::newRow("no edges") << QByteArray(R"({"nodes":[]})") << "\"edges\" is missing";
        QTest::newRow("no nodes") << QByteArray(R"({"edges":[]})") << "\"nodes\" is missing";
        QTest::newRow("nodes object")
            << QByteArray(R"({"nodes":{},"edges":[]})") << "\"nodes\" is not an array";
        // The first element is an empty row, which is an array and passes this check; the 3 after
        // it is what makes the loader refuse the document.
        QTest::newRow("edge not row") << QByteArray(R"({"nodes":[],"edges":[[],3]})")
                                      << "\"edges\" has an element that is not an array";
        // 1e400 does not fit in a double, so the whole document is refused instead of the one row
        // being skipped.
        QTest::newRow("number overflow")
            << QByteArray(R"({"nodes":[["a",1e400,0,"L"]],"edges":[]})") << "not JSON";
        // Two faults at once: the wrong type of "nodes" is reported ahead of the missing "edges".
        QTest::newRow("nodes not array, edges missing")
            << QByteArray(R"({"nodes":3})") << "\"nodes\" is not an array";
        // The later "nodes" replaces a valid earlier one, so its wrong type decides.
        QTest::newRow("repeated key, last counts")
            << QByteArray(R"({"nodes":[],"edges":[],"nodes":3})") << "\"nodes\" is not an array";
        // The complete node row before the cut does not save the document.
        QTest::newRow("truncated") << QByteArray(R"({"nodes":[["a",1,2,"L"]],"edges":[["a")") << "not JSON";
    }

    void rejectsUnusableDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        std::string text;
        const auto graph
            = NavGraph::fromJson(std::string_view(json.constData(), std::size_t(json.size())), &text);
        QVERIFY(!graph);
        // Only the start is compared, so the loader may add details after it; the full text is
        // shown when the check fails.
        QVERIFY2(QString::fromStdString(text).startsWith(error), text.c_str());
    }

    void nodeRows_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QByteArray(R"([["a",11,48,"L1"]])") << QStringList { "a|11|48|L1" };
        QTest::newRow("extra elements ignored")
            << QByteArray(R"([["a",11,48,"L1",5,6]])") << QStringList { "a|11|48|L1" };
        // A node row needs four elements; a shorter one is dropped without failing the document.
        QTest::newRow("short row skipped")
            << QByteArray(R"([["a",11,48],["b",1,2,"L"]])") << QStringList { "b|1|2|L" };
        // A coordinate written as text is not converted, and null is no number either; both rows
        // go.
        QTest::newRow("lon not a number")
            << QByteArray(R"([["a","11",48,"L"],["b",1,null,"L"]])") << QStringList {};
        // 1e300 is a valid double, so the document parses, but the row is dropped for its range,
        // as is latitude -91.
        QTest::newRow("off the globe")
            << QByteArray(R"([["a",1e300,48,"L"],["b",1,-91,"L"]])") << QStringList {};
        // A repeated id drops the later row whole; its position and level are not merged into the
        // first.
        QTest::newRow("first id wins")
            << QByteArray(R"([["a",1,2,"L"],["a",3,4,"M"]])") << QStringList { "a|1|2|L" };
        // A number used as an id becomes its text, so edges can name that node by the number too.
        QTest::newRow("numeric ids") << QByteArray(R"([[12,1,2,"L"],[1.5,1,2,"L"],[-3,1,2,"L"]])")
                                     << QStringList { "12|1|2|L", "1.5|1|2|L", "-3|1|2|L" };
        QTest::newRow("other ids") << QByteArray(R"([[true,1,2,"L"],[null,1,2,"L"],[[1],1,2,"L"]])")
                                   << QStringList { "true|1|2|L", "null|1|2|L", "<array>|1|2|L" };
        // A level that is not text counts as outdoors, whether it is null or a number such as 7.
        QTest::newRow("null level is outdoors")
            << QByteArray(R"([["a",1,2,null],["b",1,2,7]])") << QStringList { "a|1|2|OUT", "b|1|2|OUT" };
    }

    void nodeRows()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, expected);
        const auto g = load("{\"nodes\":" + rows + ",\"edges\":[]}");
        QVERIFY(g);
        QStringList got;
        for (const auto &n : g->nodes)
            got << nodeText(n);
        QCOMPARE(got, expected);
        // Indices count kept rows only: in the short row case "b" is the second row but gets index
        // 0.
        for (int v = 0; v < g->nodeCount(); ++v)
            QCOMPARE(g->nodeIndex.at(g->nodes[std::size_t(v)].id), v);
    }

    void repeatedListsAndDeepNesting()
    {
        // The last "nodes" list counts; containers nested in rows are single elements.
        auto g = load(
            R"({"nodes":[["a",1,2,"L"]],"edges":[],"nodes":[["b",1,2,"L",{"x":[1,[2]]}],[{"id":1},1,2,"L"]]})");
        // The second "nodes" list replaces the first as a whole, so "a" is gone and only the two
        // later rows count.
        QVERIFY(g);
        QCOMPARE(g->nodeCount(), 2);
        QCOMPARE(g->nodes[0].id, std::string("b"));
        QCOMPARE(g->nodes[1].id, std::string("<object>"));
        // Edges before nodes, and nodes replaced after the edges: the same graph as in order.
        const auto ordered = load(
            R"({"nodes":[["a",1,2,"L"],["b",1,2.001,"L"]],"edges":[["a","b",null,"corridor",true,1,"R"],["b","x",1,"corridor"]]})");
        const auto edgesFirst = load(
            R"({"edges":[["a","b",null,"corridor",true,1,"R"],["b","x",1,"corridor"]],"nodes":[["a",1,2,"L"],["b",1,2.001,"L"]]})");
        // Here "x" exists only in the first node list. Resolving edges too early would keep b-x
        // and drop a-b, which still gives one edge. The length tells them apart: b-x has 1, while
        // a-b is computed as about 111.132 from 0.001 degrees of latitude.
        const auto replaced = load(
            R"({"nodes":[["x",0,0,"L"],["b",0,0,"M"]],"edges":[["a","b",null,"corridor",true,1,"R"],["b","x",1,"corridor"]],"nodes":[["a",1,2,"L"],["b",1,2.001,"L"]]})");
        QVERIFY(ordered && edgesFirst && replaced);
        for (const auto &other : { edgesFirst, replaced }) {
            QCOMPARE(other->edgeCount(), 1);
            QCOMPARE(other->edgeLen, ordered->edgeLen);
            QCOMPARE(other->roomIds, ordered->roomIds);
            QCOMPARE(other->nodeRoom, ordered->nodeRoom);
        }
        // Nesting far deeper than any stack allows is read without recursion.
        const int depth = 200000;
        const QByteArray deep
            = "{\"nodes\":[" + QByteArray(depth, '[') + QByteArray(depth, ']') + "],\"edges\":[]}";
        g = load(deep);
        QVERIFY(g);
        // The nested arrays form a single row with one element, which is too short to be a node.
        QCOMPARE(g->nodeCount(), 0);
    }

    void edgeRows_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("expected");
        // Nodes a (11,48), b 10 m north, c 10 m east of a; dup "a" skipped.
        QTest::newRow("four elements")
            << QByteArray(R"([["a","b",7,"corridor"]])")
            << QStringList { "a-b len=7.000 kind=corridor ver=0 conf=0.5 room=- acc=0" };
        // An edge row needs at least both ends, a length and a kind. The elements after those are
        // optional: unverified, confidence 0.5, no room and access 0 are the defaults.
        QTest::newRow("short row skipped") << QByteArray(R"([["a","b",7]])") << QStringList {};
        QTest::newRow("unknown node skipped")
            << QByteArray(R"([["a","x",7,"corridor"],["x","a",7,"corridor"]])") << QStringList {};
        QTest::newRow("null length computed")
            << QByteArray(R"([["a","b",null,"ramp"]])")
            << QStringList { "a-b len=10.000 kind=ramp ver=0 conf=0.5 room=- acc=0" };
        // A negative length is treated like a missing one and replaced by the distance between the
        // two ends.
        QTest::newRow("negative length computed")
            << QByteArray(R"([["a","c",-4,"path"]])")
            << QStringList { "a-c len=10.000 kind=path ver=0 conf=0.5 room=- acc=0" };
        // An unknown text becomes "other", while a kind that is not text, such as 3, becomes
        // "corridor".
        QTest::newRow("kinds") << QByteArray(
            R"([["a","b",1,"hallway"],["a","b",1,3],["a","b",1,"steps_out"]])")
                               << QStringList { "a-b len=1.000 kind=other ver=0 conf=0.5 room=- acc=0",
                                      "a-b len=1.000 kind=corridor ver=0 conf=0.5 room=- acc=0",
                                      "a-b len=1.000 kind=steps_out ver=0 conf=0.5 room=- acc=0" };
        // A non-zero number counts as verified and text does not. Verification overrides the given
        // confidence: 0.1 becomes 1 in the first two rows, while 0.2 and 0.3 stay.
        QTest::newRow("verified") << QByteArray(
            R"([["a","b",1,"lift",true,0.1],["a","b",1,"lift",2,0.1],["a","b",1,"lift",0,0.2],["a","b",1,"lift","yes",0.3]])")
                                  << QStringList { "a-b len=1.000 kind=lift ver=1 conf=1 room=- acc=0",
                                         "a-b len=1.000 kind=lift ver=1 conf=1 room=- acc=0",
                                         "a-b len=1.000 kind=lift ver=0 conf=0.2 room=- acc=0",
                                         "a-b len=1.000 kind=lift ver=0 conf=0.3 room=- acc=0" };
        // A confidence that is not a number falls back to 0.5. An empty or numeric room means no
        // room, and an unknown access text such as "vip" gives 0, the same as no access at all.
        QTest::newRow("room and access") << QByteArray(
            R"([["a","b",1,"room_access",false,"x","R1","staff"],["a","c",1,"corridor",false,null,"","student_dest"],["b","c",1,"corridor",false,0.4,5,"public_dest"],["b","c",1,"corridor",false,0.4,"R1","vip"]])")
                                         << QStringList {
                                                "a-b len=1.000 kind=room_access ver=0 conf=0.5 room=R1 acc=3",
                                                "a-c len=1.000 kind=corridor ver=0 conf=0.5 room=- acc=2",
                                                "b-c len=1.000 kind=corridor ver=0 conf=0.4 room=- acc=1",
                                                "b-c len=1.000 kind=corridor ver=0 conf=0.4 room=R1 acc=0"
                                            };
        // The number 7 in the edge finds the node whose id was also written as a number.
        QTest::newRow("numeric endpoint ids")
            << QByteArray(R"([[7,"a",1,"corridor"]])")
            << QStringList { "7-a len=1.000 kind=corridor ver=0 conf=0.5 room=- acc=0" };
    }

    // Besides the texts, this checks the weights: an unverified edge costs 1.5 times its travel
    // time, so a time of 10 costs 15.
    void edgeRows()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, expected);
        // Ten metres as degrees of latitude, and below as degrees of longitude at 48 degrees, so
        // that computed lengths come out as 10.000.
        const double north = 10.0 / 111132.0;
        const double east = 10.0 / (111320.0 * std::cos(48.0 * M_PI / 180));
        // Seventeen significant digits carry a double through text unchanged; fewer would shift
        // the computed lengths.
        const QByteArray nodes = QStringLiteral(
            R"([["a",11,48,"L"],["b",11,%1,"L"],["c",%2,48,"L"],["a",0,0,"X"],[7,11,48,"L"]])")
                                     .arg(48 + north, 0, 'g', 17)
                                     .arg(11 + east, 0, 'g', 17)
                                     .toUtf8();
        const auto g = load("{\"nodes\":" + nodes + ",\"edges\":" + rows + "}");
        QVERIFY(g);
        QStringList got;
        for (int e = 0; e < g->edgeCount(); ++e)
            got << edgeText(*g, e);
        QCOMPARE(got, expected);
        // Times and search weights follow the kind table and the verification flag.
        for (int e = 0; e < g->edgeCount(); ++e)
            QCOMPARE(g->edgeCost[std::size_t(e)],
                g->edgeVerified[std::size_t(e)] ? g->edgeTime[std::size_t(e)]
                                                : 1.5 * g->edgeTime[std::size_t(e)]);
    }

    void travelTimes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("len");
        QTest::addColumn<double>("time");
        // A length of 12 taking 10 means a speed of 1.2; the outdoor and path rows give 1.3 in the
        // same way.
        QTest::newRow("corridor") << "corridor" << 12.0 << 10.0;
        QTest::newRow("room_access") << "room_access" << 12.0 << 10.0;
        QTest::newRow("entrance") << "entrance" << 12.0 << 10.0;
        QTest::newRow("outdoor") << "outdoor" << 13.0 << 10.0;
        QTest::newRow("ramp") << "ramp" << 7.0 << 7.0;
        // Stairs need two rows because their time is not proportional to length: 3 takes 8, but 5
        // takes 10.
        QTest::newRow("stairs short") << "stairs" << 3.0 << 8.0;
        QTest::newRow("stairs long") << "stairs" << 5.0 << 10.0;
        QTest::newRow("lift") << "lift" << 4.0 << 9.0;
        QTest::newRow("elink") << "elink" << 800.0 << 550.0;
        QTest::newRow("path") << "path" << 13.0 << 10.0;
        QTest::newRow("road") << "road" << 13.0 << 11.0;
        QTest::newRow("steps_out") << "steps_out" << 6.0 << 10.0;
        // "gangway" is no known kind, so this row covers the time of "other".
        QTest::newRow("other") << "gangway" << 12.0 << 10.0;
    }

    void travelTimes()
    {
        QFETCH(QString, kind);
        QFETCH(double, len);
        QFETCH(double, time);
        // The nodes share one position, so the explicit length alone decides the time; their
        // levels differ, so stairs and lifts do cross floors.
        const auto g = load(
            QStringLiteral(R"({"nodes":[["a",1,2,"L"],["b",1,2,"M"]],"edges":[["a","b",%1,"%2",true]]})")
                .arg(len)
                .arg(kind)
                .toUtf8());
        QVERIFY(g);
        QVERIFY(std::abs(g->edgeTime[0] - time) < 1e-9);
    }

    void shafts()
    {
        // s1-s2-s3: two flights sharing landing s2 (one stairwell); s4-s5 stairs on one level (no
        // shaft); l1-s1 lift sharing node s1 with the stairwell; l2-l3 lift on one level; t1-t2 a
        // second stairwell.
        const auto g = load(R"({"nodes":[
            ["s1",11.0,48.0,"tavrin.A.1"],["s2",11.0,48.0001,"tavrin.A.2"],["s3",11.0,48.0002,"tavrin.A.3"],
            ["s4",11.0,48.0,"tavrin.A.1"],["s5",11.0,48.0,"tavrin.A.1"],
            ["l1",11.0,48.0003,"tavrin.A.2"],["l2",11.001,48.0,"tavrin..1"],["l3",11.001,48.0,"tavrin..1"],
            ["t1",11.002,48.0,"B1"],["t2",11.002,48.001,"B2"]],
          "edges":[["l1","s1",3,"lift"],["s1","s2",4,"stairs"],["s4","s5",1,"stairs"],["s2","s3",4,"stairs"],
                   ["l2","l3",0,"lift"],["t1","t2",4,"stairs"]]})");
        QVERIFY(g);
        // Stairwells are numbered from 1 and lifts follow them. Traced by edge: l1-s1 is lift 3,
        // both flights through s2 are stairwell 1, s4-s5 stays at 0, l2-l3 is lift 4 even on one
        // level, and t1-t2 is stairwell 2.
        QCOMPARE(g->edgeShaft, (std::vector<std::int32_t> { 3, 1, 0, 1, 4, 2 }));
        QCOMPARE(g->shaftIsLift, (std::vector<bool> { false, false, false, true, true }));
        // The code is the middle part of a level such as "tavrin.A.1". It is empty for
        // "tavrin..1", which has nothing there, and for "B1", which has no dots.
        QCOMPARE(g->shaftBld, (std::vector<std::string> { "", "A", "", "A", "" }));
        QCOMPARE(g->shaftLon.size(), std::size_t(5));
        // Slot 0 stands for no shaft and keeps a position of zero.
        QCOMPARE(g->shaftLon[0], 0.0);
        // A shaft lies at the mean of its nodes: 48.0, 48.0001 and 48.0002 give 48.0001, and the
        // lift's 48.0003 and 48.0 give 48.00015.
        QVERIFY(std::abs(g->shaftLat[1] - 48.0001) < 1e-12); // s1, s2, s3
        QVERIFY(std::abs(g->shaftLat[3] - 48.00015) < 1e-12); // l1, s1
        QCOMPARE(NavGraph::shaftBuildingCode("a..b"), std::string());
        QCOMPARE(NavGraph::shaftBuildingCode(".x.1"), std::string("x"));
        // Two parts are not enough: without a second dot there is no building code.
        QCOMPARE(NavGraph::shaftBuildingCode("tavrin.A"), std::string());
    }

    void rooms()
    {
        // i1, i2 inside R (only R's edges); door d has a room edge and a corridor edge; e has edges
        // of two rooms; lone has no edge.
        const auto g = load(
            R"({"nodes":[["i1",1,1,"L"],["i2",1,1,"L"],["d",1,1,"L"],["c",1,1,"L"],["e",1,1,"L"],["lone",1,1,"L"]],
          "edges":[["i1","i2",1,"room_access",true,1,"R"],["i2","d",1,"room_access",true,1,"R"],["d","c",1,"corridor"],
                   ["e","i1",1,"corridor",false,1,"R"],["e","c",1,"corridor",false,1,"Q"]]})");
        QVERIFY(g);
        // Rooms are numbered in the order the edges first name them.
        QCOMPARE(g->roomIds, (std::vector<std::string> { "R", "Q" }));
        // A node belongs to a room only if all its edges do: d also has a corridor edge without a
        // room, and e has edges of two rooms.
        QCOMPARE(g->nodeRoom, (std::vector<std::int32_t> { 0, 0, -1, -1, -1, -1 }));
        // This list is wider than nodeRoom: it holds each node that an edge of the room touches,
        // so the door d is in it and e appears under both rooms.
        QCOMPARE(g->roomNodes[0], (std::vector<int> { 0, 1, 2, 4 }));
        QCOMPARE(g->roomNodes[1], (std::vector<int> { 3, 4 }));
        QCOMPARE(g->byLevel.at("L"), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
        // Class tables: room edges are at least class 1; room passage for room_access or open.
        QCOMPARE(g->edgeClass[0], (std::vector<std::int8_t> { 1, 1, 0, 1, 1 }));
        QCOMPARE(g->edgeClass[1], (std::vector<std::int8_t> { 1, 1, 0, 1, 1 }));
    }

    void adjacencyListsEdgesInOrder()
    {
        const auto g = load(R"({"nodes":[["a",1,1,"L"],["b",1,1,"L"],["c",1,1,"L"]],
          "edges":[["b","a",1,"corridor"],["c","c",1,"corridor"],["a","c",1,"corridor"]]})");
        QVERIFY(g);
        // Node v owns the entries from adjStart[v] up to adjStart[v + 1]: two for a, one for b and
        // three for c, six in all for three edges.
        QCOMPARE(g->adjStart, (std::vector<std::int32_t> { 0, 2, 3, 6 }));
        // The edge from c to itself is listed twice under c, once for each end. Within a node the
        // edge numbers ascend.
        QCOMPARE(g->adjEdge, (std::vector<std::int32_t> { 0, 2, 0, 1, 1, 2 }));
    }

    void schemaCampusAndEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("schema");
        QTest::addColumn<QString>("campus");
        QTest::newRow("empty") << QByteArray(R"({"nodes":[],"edges":[]})") << 1 << "tavrin";
        QTest::newRow("schema 2") << QByteArray(R"({"nodes":[],"edges":[],"schema":2,"version":1})") << 2
                                  << "tavrin";
        // The text "2" is not accepted as a schema, so the version decides, and 2.0 counts as 2.
        QTest::newRow("version 2") << QByteArray(R"({"nodes":[],"edges":[],"schema":"2","version":2.0})") << 2
                                   << "tavrin";
        // A number the loader does not know falls back to schema 1 and does not fail the load.
        QTest::newRow("schema 3") << QByteArray(R"({"nodes":[],"edges":[],"schema":3})") << 1 << "tavrin";
        QTest::newRow("campus") << QByteArray(R"({"nodes":[],"edges":[],"campus":"north"})") << 1 << "north";
        QTest::newRow("campus not text")
            << QByteArray(R"({"nodes":[],"edges":[],"campus":4})") << 1 << "tavrin";
        // The last value counts even when it is null, so the default campus returns instead of
        // "north" staying.
        QTest::newRow("campus repeated")
            << QByteArray(R"({"campus":"north","nodes":[],"edges":[],"campus":null})") << 1 << "tavrin";
        // An object as schema is passed over, and the 2 nested inside it is not picked up; the
        // version supplies the value.
        QTest::newRow("schema object")
            << QByteArray(R"({"schema":{"v":2},"version":2,"nodes":[],"edges":[]})") << 2 << "tavrin";
    }

    void schemaCampusAndEmpty()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, schema);
        QFETCH(QString, campus);
        const auto g = load(json);
        QVERIFY(g);
        QCOMPARE(g->schema, schema);
        QCOMPARE(QString::fromStdString(g->campus), campus);
        // Even an empty graph has slot 0, so an edge's shaft number can index the tables without a
        // special case.
        QCOMPARE(g->shaftSlots(), 1);
        // One entry more than the number of nodes, so zero nodes still leave a single 0.
        QCOMPARE(g->adjStart, std::vector<std::int32_t> { 0 });
        for (const auto &labels : g->comp)
            QVERIFY(labels.empty());
        // Without nodes there is no mean latitude, so the reference latitude takes its place.
        QVERIFY(std::abs(g->hx - 111320.0 * std::cos(NavGraph::kCampusReferenceLat * M_PI / 180)) < 1e-9);
        QVERIFY(!g->hasElink);
        QCOMPARE(g->vmax, 1.339);
    }

    void edgeId_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        // Both ids are integers and compare as numbers; as text, "10" would come before "9".
        QTest::newRow("numeric order") << "9"
                                       << "10"
                                       << "tavrin:9~10";
        QTest::newRow("text order") << "b"
                                    << "a"
                                    << "tavrin:a~b";
        // One id that is not an integer makes both compare as text, where "1" sorts before "a".
        QTest::newRow("mixed compares text") << "a"
                                             << "10"
                                             << "tavrin:10~a";
        QTest::newRow("signs") << "3"
                               << "-5"
                               << "tavrin:-5~3";
        // The sign is read for comparing, 6 before 7, but the id keeps its spelling in the result.
        QTest::newRow("plus sign") << "+7"
                                   << "6"
                                   << "tavrin:6~+7";
        // Equal values need a tie-break, or the result would depend on the direction of the edge;
        // text order puts "01" first.
        QTest::newRow("equal numbers by text") << "1"
                                               << "01"
                                               << "tavrin:01~1";
        QTest::newRow("equal numbers plus") << "+1"
                                            << "1"
                                            << "tavrin:+1~1";
        // The long number does not fit in 64 bits, so both ids compare as text and "5" sorts
        // before "9".
        QTest::newRow("beyond 64 bits is text") << "99999999999999999999"
                                                << "5"
                                                << "tavrin:5~99999999999999999999";
        // The smallest 64-bit value still counts as a number and sorts before 0.
        QTest::newRow("int64 min") << "-9223372036854775808"
                                   << "0"
                                   << "tavrin:-9223372036854775808~0";
        // The ids are joined without escaping, so this text could be split as x and x~y or as x~x
        // and y; code that reads identifiers has to cope with both.
        QTest::newRow("tilde in id") << "x~y"
                                     << "x"
                                     << "tavrin:x~x~y";
        // The second row repeats the id and is dropped, so both lookups give the same index.
        QTest::newRow("same node") << "q"
                                   << "q"
                                   << "tavrin:q~q";
    }

    void edgeId()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        const QByteArray json
            = QStringLiteral(R"({"nodes":[["%1",1,1,"L"],["%2",1,1,"L"]],"edges":[]})").arg(a, b).toUtf8();
        const auto g = load(json);
        QVERIFY(g);
        const int ia = g->nodeIndex.at(a.toStdString());
        const int ib = g->nodeIndex.at(b.toStdString());
        // Both directions must give the same text, since an edge can be walked either way.
        QCOMPARE(QString::fromStdString(g->edgeId(ia, ib)), expected);
        QCOMPARE(QString::fromStdString(g->edgeId(ib, ia)), expected);
    }

    void componentsEqualConnectivity_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void componentsEqualConnectivity()
    {
        QFETCH(uint, seed);
        // The options are given by position: 2 buildings, 3 floors, 7 nodes per floor and 5
        // outdoor nodes, 47 nodes in all. Every third seed adds the elink edge.
        const std::string json = test::randomGraphJson(seed, { 2, 3, 7, 5, seed % 3 == 0 });
        const auto g = NavGraph::fromJson(json);
        QVERIFY(g);
        for (int t = 0; t < 2; ++t) {
            for (int limit = 1; limit <= 3; ++limit) {
                for (bool stepFree : { false, true }) {
                    const auto &labels
                        = g->comp[std::size_t(NavGraph::componentVariant(t == 1, limit, stepFree))];
                    // No table is built for room passage with limit 3, and the labels there must
                    // stay empty.
                    if (t == 1 && limit == 3) {
                        QVERIFY(labels.empty());
                        continue;
                    }
                    QCOMPARE(int(labels.size()), g->nodeCount());
                    // Label numbers and roots are chosen differently and cannot be compared
                    // directly. Instead, each pair of nodes must agree on whether both are in one
                    // component; for 47 nodes that is 1081 pairs per variant.
                    const auto roots = referenceComponents(*g, t, limit, stepFree);
                    for (int u = 0; u < g->nodeCount(); ++u)
                        for (int v = u + 1; v < g->nodeCount(); ++v)
                            QVERIFY2((labels[std::size_t(u)] == labels[std::size_t(v)])
                                    == (roots[std::size_t(u)] == roots[std::size_t(v)]),
                                qPrintable(QStringLiteral("t %1 limit %2 stepFree %3 nodes %4 %5")
                                               .arg(t)
                                               .arg(limit)
                                               .arg(stepFree)
                                               .arg(u)
                                               .arg(v)));
                }
            }
        }
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNavGraph)
#include "tst_navgraph.moc"
