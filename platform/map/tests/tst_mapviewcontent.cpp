// SPDX-License-Identifier: MIT
// What a map view holds, without a window: unusable overlays are refused, fills are cut once per
// change, taps find the topmost overlay (not in a hole) and the topmost enabled annotation.
#include "platform/map/mapviewcontent.h"

#include <QTest>
#include <cmath>

using namespace qvn::map;

namespace {

const MapCoordinate centre { 47.3769, 8.5417 };
constexpr double dLat = 0.0001; // about 11 m
// At latitude 47.38 a degree of longitude is about 0.68 times as long as a degree of latitude, so
// 0.00015 also comes to about 11 m and the boxes below are nearly square on the ground.
constexpr double dLon = 0.00015;

// Takes its edges in steps of dLat and dLon from the centre and returns the corners in the order
// south-west, south-east, north-east, north-west. The first corner is not repeated at the end: as
// a polygon ring it gets its closing edge from the content, and as a polyline it stays open with
// three segments.
QList<MapCoordinate> box(double south, double west, double north, double east)
{
    return { { centre.latitude + south * dLat, centre.longitude + west * dLon },
        { centre.latitude + south * dLat, centre.longitude + east * dLon },
        { centre.latitude + north * dLat, centre.longitude + east * dLon },
        { centre.latitude + north * dLat, centre.longitude + west * dLon } };
}

// One fixed camera serves to place the test points and is also passed to the hit tests, so both
// use the same projection. A tap computed with another zoom or view size would land elsewhere.
MapCamera camera()
{
    MapCamera c;
    c.centre = centre;
    c.zoom = 19;
    c.viewSize = { 390, 844 };
    return c;
}

// Turns a grid position, in the same steps as box(), into a point of the view. The result is
// dereferenced without a check, so it is only for coordinates the camera can project.
QPointF at(double north, double east)
{
    return *camera().pointForCoordinate({ centre.latitude + north * dLat, centre.longitude + east * dLon });
}

const MapColor grey = MapColor::fromRgb(0x888888);

// The image keeps the default device pixel ratio of 1, so its pixel size is also its size in
// points. It has to be filled because a new QImage holds uninitialised pixels.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, after the slot of the same name ending in _data where
// there is one. Each test builds its own MapViewContent, so ids, revisions and cut counts start
// afresh and the tests do not depend on their order.
class TestMapViewContent : public QObject
{
    Q_OBJECT
private slots:
    void unusableOverlaysAreRefused_data()
    {
        QTest::addColumn<MapOverlay>("overlay");
        QTest::newRow("outer ring of two points") << MapOverlay::polygon(
            { { centre, { centre.latitude + dLat, centre.longitude } } }, grey, grey, 1);
        QTest::newRow("no ring") << MapOverlay::polygon({}, grey, grey, 1);
        QTest::newRow("line of one point") << MapOverlay::polyline({ centre }, grey, 4);
        QTest::newRow("coordinate not finite")
            << MapOverlay::polyline({ centre, { NAN, centre.longitude } }, grey, 4);
        // The outer ring is a good box here, so the row passes only if the holes are checked as
        // well as the first ring.
        QTest::newRow("hole not finite") << MapOverlay::polygon(
            { box(-1, -1, 1, 1), { { INFINITY, 0 }, { 0, 0 }, { 1, 1 } } }, grey, grey, 1);
        // Comparisons with NaN are false, so a plain test for a width below zero would let this
        // one through; it needs a check for finite values.
        QTest::newRow("width not finite")
            << MapOverlay::polyline({ centre, { centre.latitude + dLat, centre.longitude } }, grey, NAN);
    }
    void unusableOverlaysAreRefused()
    {
        QFETCH(MapOverlay, overlay);
        MapViewContent content;
        const char *problem = nullptr;
        // A refusal shows in three ways: the id is 0, which no accepted overlay may have, the
        // problem text is set, and neither the count nor the level's revision moves.
        QCOMPARE(content.addOverlay(overlay, MapOverlayLevel::AboveRoads, &problem), MapOverlayId(0));
        QVERIFY(problem);
        QCOMPARE(content.overlayCount(), 0);
        QCOMPARE(content.revision(MapOverlayLevel::AboveRoads), 0);
    }

    void tapsFindTheTopmostOverlayOutsideHoles_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QList<int>>("expected"); // indices into the added overlays, topmost first
        // 0: a room with a courtyard; 1: a smaller room drawn later inside the courtyard;
        // 2: a line (above labels) crossing the room; 3: a room whose outer ring is unusable.
        QTest::newRow("in the room") << at(-4, -4) << QList<int> { 0 };
        // The courtyard spans -2 to 3 and the smaller room only -1 to 0, so 1.5 lies in the hole
        // of overlay 0 and beside overlay 1.
        QTest::newRow("in the courtyard") << at(1.5, 1.5) << QList<int> {};
        QTest::newRow("on the room in the courtyard") << at(-0.5, -0.5) << QList<int> { 1 };
        // 4 north is inside the outer ring, which ends at 5, but beyond the courtyard, which ends
        // at 3, so the room is hit beneath the line.
        QTest::newRow("on the line over the room") << at(4, -4) << QList<int> { 2, 0 };
        // The line is 4 wide, so it is hit up to 2 + 4 = 6 points from its middle; 5.5 is just
        // inside that. The offset is added in view points, not in grid steps.
        QTest::newRow("2 points beside the line")
            << at(4, -4) + QPointF(0, 2 + 4 - 0.5) << QList<int> { 2, 0 }; // half width 2 + 4 of tolerance
        QTest::newRow("outside everything") << at(20, 20) << QList<int> {};
    }
    void tapsFindTheTopmostOverlayOutsideHoles()
    {
        QFETCH(QPointF, point);
        QFETCH(QList<int>, expected);
        MapViewContent content;
        // Keeps the ids in the order of adding, because the expected lists hold indices into it.
        // The refused overlay adds its 0 as well.
        QList<MapOverlayId> ids;
        ids << content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5), box(-2, -2, 3, 3) }, grey, grey, 1),
            MapOverlayLevel::AboveRoads);
        ids << content.addOverlay(
            MapOverlay::polygon({ box(-1, -1, 0, 0) }, grey, grey, 1), MapOverlayLevel::AboveRoads);
        const MapCoordinate west { centre.latitude + 4 * dLat, centre.longitude - 10 * dLon };
        const MapCoordinate east { centre.latitude + 4 * dLat, centre.longitude + 10 * dLon };
        // The line reaches 10 steps to either side, well past the room, so its ends play no part
        // in the taps near 4 west.
        ids << content.addOverlay(
            MapOverlay::polyline({ west, east }, grey, 4), MapOverlayLevel::AboveLabels);
        // mid(0, 2) leaves only the first two corners, too few for a ring.
        ids << content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5).mid(0, 2) }, grey, grey, 1), MapOverlayLevel::AboveRoads);
        QCOMPARE(ids.back(), MapOverlayId(0));
        QList<MapOverlayId> want;
        for (int i : expected)
            want << ids[i];
        QCOMPARE(content.overlaysAt(point, camera()), want);
    }

    void fillsAreCutOnceWhenAdded()
    {
        MapViewContent content;
        const MapOverlayId room = content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, grey, grey, 1), MapOverlayLevel::AboveRoads);
        content.addOverlay(MapOverlay::polyline(box(0, 0, 1, 1), grey, 3), MapOverlayLevel::AboveRoads);
        content.addOverlay(
            MapOverlay::polygon({ box(6, 6, 7, 7) }, MapColor {}, grey, 1), MapOverlayLevel::AboveRoads);
        QCOMPARE(content.triangulationCount(), 1); // lines and unfilled polygons are not cut
        const long long revision = content.revision(MapOverlayLevel::AboveRoads);
        ColoredMesh mesh;
        // The zoom changes only the width of a stroke in mesh units, so strokes are built anew for
        // each one while the fills reuse their stored triangles. Neither kind of building may
        // raise the cut count or the revision.
        for (double zoom : { 17.0, 19.0, 21.0 }) {
            content.buildFills(MapOverlayLevel::AboveRoads, mesh);
            content.buildStrokes(MapOverlayLevel::AboveRoads,
                MapViewContent::unitsPerMercator / WebMercator::worldSize(zoom), mesh);
        }
        QCOMPARE(content.triangulationCount(), 1);
        QCOMPARE(content.revision(MapOverlayLevel::AboveRoads), revision);
        QVERIFY(content.removeOverlay(room));
        // The second removal finds no such id and returns false. It must not count as a change,
        // which is why the revision below is only one higher.
        QVERIFY(!content.removeOverlay(room));
        QCOMPARE(content.revision(MapOverlayLevel::AboveRoads), revision + 1);
        QCOMPARE(content.revision(MapOverlayLevel::AboveLabels), 0);
    }

    /// A restyled overlay keeps its id and its triangles while its rings stay; new rings, a fill
    /// turned on and a new order take effect as if it were added again.
    void replacingKeepsTheCutWhileTheRingsStay()
    {
        MapViewContent content;
        const MapColor red = MapColor::fromRgb(0xFF0000), blue = MapColor::fromRgb(0x0000FF);
        const MapOverlayId room = content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, grey, grey, 1), MapOverlayLevel::AboveRoads);
        // The rings equal those of the first room, yet the count below is 2: each overlay has its
        // own cut, and equal rings are not shared.
        const MapOverlayId other = content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, blue, MapColor {}, 1), MapOverlayLevel::AboveRoads);
        QCOMPARE(content.triangulationCount(), 2);
        const long long revision = content.revision(MapOverlayLevel::AboveRoads);
        // Same rings with a new fill and no outline: the colours may change without a new cut, so
        // the count stays at 2 while the revision rises by one to have the level redrawn.
        MapOverlay restyled = MapOverlay::polygon({ box(-5, -5, 5, 5) }, red, MapColor {}, 1);
        restyled.order = 1; // now above the other one
        QVERIFY(content.replaceOverlay(room, restyled));
        QCOMPARE(content.triangulationCount(), 2);
        QCOMPARE(content.revision(MapOverlayLevel::AboveRoads), revision + 1);
        ColoredMesh mesh;
        content.buildFills(MapOverlayLevel::AboveRoads, mesh);
        // Fills are written from the bottom up, so the first vertex belongs to the blue overlay
        // and the last to the restyled red one, although the red one was added first.
        QCOMPARE(int(mesh.vertices.front().b), 255);
        QCOMPARE(int(mesh.vertices.back().r), 255);
        QCOMPARE(content.overlaysAt(at(0, 0), camera()), (QList<MapOverlayId> { room, other }));

        // The rings differ now, so this is a third cut. The tap at (7, 7) then shows that hit
        // testing follows the new rings too.
        QVERIFY(content.replaceOverlay(room, MapOverlay::polygon({ box(6, 6, 9, 9) }, red, MapColor {}, 1)));
        QCOMPARE(content.triangulationCount(), 3);
        QCOMPARE(content.overlaysAt(at(7, 7), camera()), QList<MapOverlayId> { room });
        QVERIFY(content.replaceOverlay(room, MapOverlay::polygon({ box(6, 6, 9, 9) }, {}, grey, 1)));
        // The mesh still holds the two fills built above, so a single part also shows that
        // buildFills replaces the old contents instead of appending to them.
        content.buildFills(MapOverlayLevel::AboveRoads, mesh);
        QCOMPARE(mesh.parts.size(), std::size_t(1)); // the other one's fill only
        // The rings are unchanged, but the unfilled step before kept no triangles for them, so
        // turning the fill on costs a fourth cut.
        QVERIFY(content.replaceOverlay(room, MapOverlay::polygon({ box(6, 6, 9, 9) }, red, grey, 1)));
        QCOMPARE(content.triangulationCount(), 4);

        const char *problem = nullptr;
        // A refused replacement leaves the old overlay in place: the tap below still finds the
        // room under its id.
        QVERIFY(!content.replaceOverlay(room, MapOverlay::polyline({ centre }, grey, 1), &problem));
        QVERIFY(problem);
        QCOMPARE(content.overlaysAt(at(7, 7), camera()), QList<MapOverlayId> { room });
        QVERIFY(content.removeOverlay(room));
        // Replacing does not bring back a removed id, even with an overlay that was accepted
        // before.
        QVERIFY(!content.replaceOverlay(room, restyled));
    }

    void thinSolidOutlinesAreHairlines()
    {
        MapViewContent content;
        content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, grey, grey, 0.6), MapOverlayLevel::AboveRoads);
        // Thinner than the outline above, but its dashes keep it out of the hairlines, whose
        // counts below come from the outline alone.
        MapOverlay dashed = MapOverlay::polyline(box(0, 0, 1, 1), grey, 0.5);
        dashed.dashPattern = { 2, 2 };
        content.addOverlay(dashed, MapOverlayLevel::AboveRoads);
        content.addOverlay(MapOverlay::polyline(box(0, 0, 1, 1), grey, 1.5), MapOverlayLevel::AboveRoads);
        ColoredMesh hairlines, strokes;
        content.buildHairlines(MapOverlayLevel::AboveRoads, hairlines);
        content.buildStrokes(MapOverlayLevel::AboveRoads, 1.0, strokes);
        // Hairlines are a list of separate segments with two indices each: 4 edges x 2 = 8
        // indices, sharing the 4 corner vertices. An open line would have 3 edges and 6 indices.
        QCOMPARE(hairlines.indices.size(), std::size_t(8)); // the outline's four edges, closed
        QCOMPARE(hairlines.vertices.size(), std::size_t(4));
        QVERIFY(!strokes.indices.empty()); // the dashed thin line and the wider line are extruded
        // A mesh that is not empty could come from the 1.5 wide line alone. Building that line by
        // itself gives a size to compare with, and the excess must come from another overlay.
        MapViewContent wideOnly;
        wideOnly.addOverlay(MapOverlay::polyline(box(0, 0, 1, 1), grey, 1.5), MapOverlayLevel::AboveRoads);
        ColoredMesh wide;
        wideOnly.buildStrokes(MapOverlayLevel::AboveRoads, 1.0, wide);
        QVERIFY(strokes.indices.size() > wide.indices.size());
    }

    void fillColoursArePremultiplied()
    {
        MapViewContent content;
        content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, MapColor::fromRgb(0xFF8000, 0.5f), MapColor {}, 1),
            MapOverlayLevel::AboveRoads);
        ColoredMesh mesh;
        content.buildFills(MapOverlayLevel::AboveRoads, mesh);
        // A rectangle is cut into two triangles, hence 6 indices.
        QCOMPARE(mesh.indices.size(), std::size_t(6));
        const QSGGeometry::ColoredPoint2D &v = mesh.vertices.front();
        // Each channel is multiplied by the alpha of 0.5 and rounded: 255 gives 127.5 and so 128,
        // 128 gives 64, and the alpha itself becomes 128. Unmultiplied red would still be 255.
        QCOMPARE(int(v.r), 128);
        QCOMPARE(int(v.g), 64);
        QCOMPARE(int(v.b), 0);
        QCOMPARE(int(v.a), 128);
    }

    /// Each overlay's run of indices follows the last, in drawing order, and its bounds hold
    /// every vertex it draws (a view leaves out the runs whose bounds miss it).
    void meshPartsTileTheIndicesAndBoundTheirVertices()
    {
        MapViewContent content;
        content.addOverlay(
            MapOverlay::polygon({ box(-5, -5, 5, 5) }, grey, grey, 0.6), MapOverlayLevel::AboveRoads);
        content.addOverlay(
            MapOverlay::polygon({ box(6, 6, 7, 9) }, grey, grey, 0.6), MapOverlayLevel::AboveRoads);
        // South and north are both 0, so the four points lie on one latitude and the line runs out
        // and back over itself. Bounds taken from the points alone would have no height.
        content.addOverlay(MapOverlay::polyline(box(0, 0, 0, 3), grey, 4), MapOverlayLevel::AboveRoads);
        const double unitsPerPoint = MapViewContent::unitsPerMercator / WebMercator::worldSize(19);
        ColoredMesh fills, hairlines, strokes;
        content.buildFills(MapOverlayLevel::AboveRoads, fills);
        content.buildHairlines(MapOverlayLevel::AboveRoads, hairlines);
        content.buildStrokes(MapOverlayLevel::AboveRoads, unitsPerPoint, strokes);
        QCOMPARE(fills.parts.size(), std::size_t(2));
        QCOMPARE(hairlines.parts.size(), std::size_t(2));
        // The two room outlines are 0.6 wide and go to the hairlines, so the strokes hold only the
        // line.
        QCOMPARE(strokes.parts.size(), std::size_t(1));
        for (const ColoredMesh *mesh : { &fills, &hairlines, &strokes }) {
            // Where the next part has to begin. Starting at 0 and growing by each part's count, it
            // finds a gap or an overlap between parts at once.
            std::uint32_t next = 0;
            for (const ColoredMesh::Part &part : mesh->parts) {
                QCOMPARE(part.firstIndex, next);
                next += part.indexCount;
                for (std::uint32_t k = part.firstIndex; k < next; ++k) {
                    // Indices count from the start of the whole mesh's vertices, not from the
                    // part's first vertex. The bounds are in the same units as the vertices and
                    // are checked with half a unit of slack.
                    const QSGGeometry::ColoredPoint2D &v = mesh->vertices[mesh->indices[k]];
                    QVERIFY(v.x >= part.bounds.left() - 0.5 && v.x <= part.bounds.right() + 0.5);
                    QVERIFY(v.y >= part.bounds.top() - 0.5 && v.y <= part.bounds.bottom() + 0.5);
                }
            }
            // The last part must end where the indices end, otherwise some would belong to no part
            // and would not be drawn by a view that goes through the parts.
            QCOMPARE(std::size_t(next), mesh->indices.size());
        }
        // The line's part reaches beyond its points by its width: a level line has bounds.
        QVERIFY(strokes.parts.front().bounds.height() > 0);
    }

    /// An overlay keeps the place its order gives it inside its level, however late it is added,
    /// and taps see it there; removing it by id works wherever it sits.
    void ordersPlaceOverlaysInsideTheirLevel()
    {
        MapViewContent content;
        MapOverlay upper
            = MapOverlay::polygon({ box(-5, -5, 5, 5) }, MapColor::fromRgb(0xFF0000), MapColor {}, 1);
        upper.order = 2;
        MapOverlay lower
            = MapOverlay::polygon({ box(-5, -5, 5, 5) }, MapColor::fromRgb(0x0000FF), MapColor {}, 1);
        lower.order = 1;
        // The one with the higher order is added first on purpose: going by the time of adding,
        // the blue one would come out on top.
        const MapOverlayId up = content.addOverlay(upper, MapOverlayLevel::AboveRoads);
        const MapOverlayId low = content.addOverlay(lower, MapOverlayLevel::AboveRoads);
        ColoredMesh mesh;
        content.buildFills(MapOverlayLevel::AboveRoads, mesh);
        QCOMPARE(int(mesh.vertices.front().b), 255); // the lower one is drawn first
        QCOMPARE(int(mesh.vertices.back().r), 255);
        QCOMPARE(content.overlaysAt(at(0, 0), camera()), (QList<MapOverlayId> { up, low }));
        QVERIFY(content.removeOverlay(up));
        QVERIFY(!content.removeOverlay(up));
        QCOMPARE(content.overlaysAt(at(0, 0), camera()), QList<MapOverlayId> { low });
    }

    void annotationsAreHitTopmostEnabledFirst()
    {
        MapViewContent content;
        MapAnnotation low;
        low.coordinate = centre;
        low.image = picture(40, 40);
        // With 40 points of height around the coordinate, this one covers -20 to 20. The raised
        // copy covers -50 to -10, so the two overlap from -20 to -10.
        low.zPriority = 500;
        MapAnnotation high = low;
        high.zPriority = 1000;
        high.centreOffset = { 0, -30 }; // covers the upper part of `low`, and more above it
        // Lies exactly over `low` with the highest priority of all, so it would win the tap at 15
        // if disabled annotations were not passed over.
        MapAnnotation disabled = low;
        disabled.zPriority = 2000;
        disabled.enabled = false;
        const MapAnnotationId lowId = content.addAnnotation(low);
        const MapAnnotationId highId = content.addAnnotation(high);
        content.addAnnotation(disabled);
        const QPointF c = *camera().pointForCoordinate(centre);
        QCOMPARE(content.annotationAt(c + QPointF(0, 15), camera()), lowId);
        // -15 is in the overlap, where the higher priority decides.
        QCOMPARE(content.annotationAt(c + QPointF(0, -15), camera()), highId);
        QCOMPARE(content.annotationAt(c + QPointF(0, -45), camera()), highId);
        // 25 is 5 points below the lower edge of `low`, so annotations do not get a tolerance that
        // wide.
        QCOMPARE(content.annotationAt(c + QPointF(0, 25), camera()), std::nullopt);
        // The order runs from the lowest priority to the highest, the opposite of the search for a
        // tap.
        QCOMPARE(content.annotationOrder().front(), lowId);
    }

    void rotatedAnnotationsAreHitWhereDrawn()
    {
        MapViewContent content;
        MapAnnotation bar;
        bar.coordinate = centre;
        bar.image = picture(60, 10);
        // The turned bar covers 5 points to each side and 30 up and down. Unturned it would be the
        // other way round, and both checks below would fail.
        bar.rotation = 90;
        content.addAnnotation(bar);
        const QPointF c = *camera().pointForCoordinate(centre);
        QVERIFY(content.annotationAt(c + QPointF(0, 25), camera()));
        QVERIFY(!content.annotationAt(c + QPointF(25, 0), camera()));
    }

    void movesDoNotCountAsChangesOfTheSet()
    {
        MapViewContent content;
        MapAnnotation a;
        a.coordinate = centre;
        a.image = picture(8, 8);
        const MapAnnotationId id = content.addAnnotation(a);
        const long long set = content.annotationSetRevision();
        QVERIFY(content.moveAnnotation(id, { centre.latitude + dLat, centre.longitude }));
        // Moving to the place it already has succeeds but is not counted, so the move revision
        // below is 1 after two calls.
        QVERIFY(content.moveAnnotation(id, { centre.latitude + dLat, centre.longitude }));
        QCOMPARE(content.annotationSetRevision(), set);
        QCOMPARE(content.annotationMoveRevision(), 1);
        QVERIFY(!content.moveAnnotation(id, { NAN, 0 }));
        // Only one annotation was added, so the next id is unknown and the move is refused even
        // though the coordinate is good.
        QVERIFY(!content.moveAnnotation(id + 1, centre));
        a.coordinate = { NAN, 1 };
        QCOMPARE(content.addAnnotation(a), MapAnnotationId(0));
        QVERIFY(content.removeAnnotation(id));
        // Only the removal counts: the refused moves and the refused add before it left the set's
        // revision alone.
        QCOMPARE(content.annotationSetRevision(), set + 1);
    }
};

// Supplies main() and runs the class. The moc include after it is needed because a Q_OBJECT class
// declared in a .cpp file has its generated code compiled in that same file.
QTEST_MAIN(TestMapViewContent)
#include "tst_mapviewcontent.moc"
