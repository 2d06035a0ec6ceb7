// SPDX-License-Identifier: MIT
// The base map's look: which features become fills, lines and names, and which names fit.
#include "platform/map/basemaplabels.h"
#include "platform/map/basemapstyle.h"
#include "platform/map/linelabelplacement.h"

#include <QtTest>

using namespace qvn::map;

namespace {

// Apart from white, which fills the fifth and ninth places, these values are all different, so the
// hex name that `describe` prints tells the roles apart. The order matters because the fields are
// set by position: land, water, green, building, minor road, casing (also path and rail), then
// major road. The last two do not occur in the overlay rows.
const BaseMapColors kColors { MapColor::fromRgb(0xf0f0e8), MapColor::fromRgb(0x0000ff),
    MapColor::fromRgb(0x00ff00), MapColor::fromRgb(0x888888), MapColor::fromRgb(0xffffff),
    MapColor::fromRgb(0xcccccc), MapColor::fromRgb(0xffcc00), MapColor::fromRgb(0x333333),
    MapColor::fromRgb(0xffffff) };

// Latitude comes first. The ring has three distinct corners and repeats the first to close, so the
// shape is a triangle half the size of its bounding box.
const QList<MapCoordinate> kStyleSquare { { 46.94, 7.43 }, { 46.94, 7.44 }, { 46.95, 7.44 },
    { 46.94, 7.43 } };
// Runs due east for 0.01° of longitude, about 760 m at this latitude.
const QList<MapCoordinate> kLine { { 46.94, 7.43 }, { 46.94, 7.44 } };

// The points become the single entry of `parts`, which is why `overlays` can read
// `f.parts.front()` without a check. They are taken by value and moved in, so callers can pass a
// shared constant or a temporary.
BaseMapFeature styleFeature(const char *layer, const char *cls, BaseMapFeature::Geometry geometry,
    QList<MapCoordinate> points, const QString &name = {})
{
    return { QString::fromLatin1(layer), QString::fromLatin1(cls), name, geometry, { std::move(points) } };
}

BaseMapFeature polygon(const char *layer, const char *cls)
{
    return styleFeature(layer, cls, BaseMapFeature::Geometry::Polygon, kStyleSquare);
}

// The rows about colours and widths do not depend on the course of the line, so `kLine` is the
// default. A test that gives a name has to give the points too, because the name comes last.
BaseMapFeature line(
    const char *layer, const char *cls, QList<MapCoordinate> points = kLine, const QString &name = {})
{
    return styleFeature(layer, cls, BaseMapFeature::Geometry::Line, std::move(points), name);
}

// The default spot is the middle of the bounding box of `kStyleSquare`. Rows that use it several
// times put all their points on one spot, which is fine for `BaseMapStyle::labels`: it selects and
// orders names, while overlaps are settled later in `BaseMapLabels::place`.
BaseMapFeature poi(const char *cls, const QString &name, MapCoordinate at = { 46.945, 7.435 })
{
    return styleFeature("poi", cls, BaseMapFeature::Geometry::Point, { at }, name);
}

// Turns an overlay into one line of text, so that a whole drawing can be compared as a list of
// strings and a failure is readable. A minor road's casing gives "line #cccccc 6". The width is
// printed for polygons too, so a fill is expected to end in 0. Widths print without trailing
// zeros: 7, but 2.5.
QString describe(const MapOverlay &o)
{
    const MapColor c = o.kind == MapOverlay::Kind::Polygon ? o.fill : o.stroke;
    return QStringLiteral("%1 %2 %3%4")
        .arg(o.kind == MapOverlay::Kind::Polygon ? "fill" : "line")
        .arg(QColor::fromRgbF(c.red, c.green, c.blue).name())
        .arg(o.lineWidth)
        .arg(o.dashPattern.isEmpty() ? "" : " dashed");
}

// At zoom 16 and this latitude one view point is about 1.63 m, so the view shows roughly 636 m by
// 1,376 m, with `centre` in its middle. Bearing and pitch keep their defaults. The distances
// chosen in the placement tests depend on this scale.
MapCamera cameraAt(MapCoordinate centre)
{
    MapCamera camera;
    camera.centre = centre;
    camera.zoom = 16;
    camera.viewSize = QSizeF(390, 844);
    return camera;
}

} // namespace

// The tests follow the map's path to the screen: `BaseMapStyle::overlays` turns features into
// shapes, `BaseMapStyle::labels` picks and orders the names, and `BaseMapLabels::place` decides
// which of them show for a given camera. `placeAlongLongestSegment` is also tested alone, with
// plain view points. Qt Test runs a slot once per row of the `_data` slot of the same name.
class TestBaseMapStyle : public QObject
{
    Q_OBJECT

private slots:
    // The expected lists leave out the land, because `overlays` takes it off the front before
    // comparing.
    void overlays_data()
    {
        QTest::addColumn<BaseMap>("map");
        QTest::addColumn<QStringList>("drawn");
        const QString park = QStringLiteral("fill #00ff00 0"), water = QStringLiteral("fill #0000ff 0");
        QTest::newRow("land cover and parks are green")
            << BaseMap { { polygon("landcover", "grass"), polygon("park", "park") } }
            << QStringList { park, park };
        QTest::newRow("water and outside buildings")
            << BaseMap { { polygon("water", "lake"), polygon("building", "building") } }
            << QStringList { water, QStringLiteral("fill #888888 0") };
        // The casing is 9 wide and the line over it 7, so a rim of 1 shows on both sides. The list
        // order is the drawing order: with the two swapped, the casing would hide the road.
        QTest::newRow("a major road: casing, then the line in the major colour")
            << BaseMap { { line("transportation", "primary") } }
            << QStringList { QStringLiteral("line #cccccc 9"), QStringLiteral("line #ffcc00 7") };
        QTest::newRow("path and rail are dashed, no casing")
            << BaseMap { { line("transportation", "path"), line("transportation", "rail") } }
            << QStringList { QStringLiteral("line #cccccc 1.5 dashed"),
                   QStringLiteral("line #cccccc 2 dashed") };
        // The road comes first in the input but its casing and line come after the water. The
        // stream has a line and no casing.
        QTest::newRow("fills under every casing and line, whatever the file order")
            << BaseMap { { line("transportation", "minor"), polygon("water", "lake"),
                   line("waterway", "stream") } }
            << QStringList { water, QStringLiteral("line #cccccc 6"), QStringLiteral("line #ffffff 4"),
                   QStringLiteral("line #0000ff 2.5") };
        QTest::newRow("an empty map has no land either") << BaseMap {} << QStringList {};
        QTest::newRow("unknown layers and classes, names and points draw only the land")
            << BaseMap { { polygon("aeroway", "runway"), line("transportation", "ferry"),
                   line("transportation_name", "primary"), poi("cafe", QStringLiteral("Linde")) } }
            << QStringList {};
    }
    void overlays()
    {
        QFETCH(BaseMap, map);
        QFETCH(QStringList, drawn);
        QStringList got;
        for (const MapOverlay &o : BaseMapStyle::overlays(map, kColors))
            got.append(describe(o));
        // The land colour lies under everything, across the map's extent and a margin.
        if (!drawn.isEmpty() || !got.isEmpty()) {
            QVERIFY(!got.isEmpty());
            // Taking the land off leaves `got` with what the features themselves added, which is
            // what the rows list. The check above ends the test first if the list is empty, as
            // `takeFirst` needs an element.
            QCOMPARE(got.takeFirst(), QStringLiteral("fill #f0f0e8 0"));
            // `got` holds text only, so the overlays are made again to reach the land's ring. Its
            // corner 0 must be the south-west one and corner 2 the north-east one for the
            // comparisons below to hold. They are strict: a feature's point on the land's edge
            // fails, which is how the margin is checked.
            const MapOverlay land = BaseMapStyle::overlays(map, kColors).front();
            for (const BaseMapFeature &f : map.features) {
                for (const MapCoordinate &c : f.parts.front()) {
                    QVERIFY(land.rings[0][0].latitude < c.latitude && c.latitude < land.rings[0][2].latitude);
                    QVERIFY(
                        land.rings[0][0].longitude < c.longitude && c.longitude < land.rings[0][2].longitude);
                }
            }
        }
        QCOMPARE(got, drawn);
    }

    void labels_data()
    {
        QTest::addColumn<BaseMap>("map");
        QTest::addColumn<QStringList>("names");
        // The fuel station and the shop are the two left out. The other six keep their input
        // order.
        QTest::newRow("points of interest of the filter only")
            << BaseMap { { poi("cafe", QStringLiteral("Linde")), poi("fuel", QStringLiteral("Tank")),
                   poi("shop", QStringLiteral("Markt")), poi("bus", QStringLiteral("Halt")),
                   poi("college", QStringLiteral("Uni")), poi("park", QStringLiteral("Garten")),
                   poi("restaurant", QStringLiteral("Bär")), poi("railway", QStringLiteral("Bahnhof")) } }
            << QStringList { "Linde", "Halt", "Uni", "Garten", "Bär", "Bahnhof" };
        // The input order is Gasse, Strasse, a nameless road, Linde and a nameless café, so the
        // expected list comes from ranking and not from the file. The order matters later, since a
        // name placed early can keep a later one off the map.
        QTest::newRow("points first, then major roads, then the rest; nameless left out")
            << BaseMap { { line("transportation_name", "minor", kLine, QStringLiteral("Gasse")),
                   line("transportation_name", "secondary", kLine, QStringLiteral("Strasse")),
                   line("transportation_name", "minor", kLine), poi("cafe", QStringLiteral("Linde")),
                   poi("cafe", QString()) } }
            << QStringList { "Linde", "Strasse", "Gasse" };
        QTest::newRow("a road's name once, however many pieces it has")
            << BaseMap { { line("transportation_name", "minor", kLine, QStringLiteral("Gasse")),
                   line("transportation_name", "minor", kLine, QStringLiteral("Gasse")) } }
            << QStringList { "Gasse" };
    }
    void labels()
    {
        QFETCH(BaseMap, map);
        QFETCH(QStringList, names);
        QStringList got;
        for (const BaseMapLabel &l : BaseMapStyle::labels(map))
            got.append(l.text);
        QCOMPARE(got, names);
    }

    void roadNameSitsHalfwayAlongItsLongestPiece()
    {
        // The short piece is listed first and is about 76 m long, so taking the first piece of the
        // road would put the name near 46.90 and fail.
        const QList<MapCoordinate> shortPiece { { 46.90, 7.40 }, { 46.90, 7.401 } };
        const QList<MapCoordinate> longPiece { { 46.94, 7.43 }, { 46.94, 7.44 }, { 46.96, 7.44 } };
        const BaseMap map { { line("transportation_name", "minor", shortPiece, QStringLiteral("Gasse")),
            line("transportation_name", "minor", longPiece, QStringLiteral("Gasse")) } };
        const QList<BaseMapLabel> labels = BaseMapStyle::labels(map);
        QCOMPARE(labels.size(), 1);
        // 760 m east then 2,223 m north: halfway is 731 m up the second leg.
        QCOMPARE(labels[0].coordinate.longitude, 7.44);
        // The tolerance of 2e-5° is about 2 m, which leaves room for small differences in how
        // metres per degree are worked out. The middle vertex at 46.94 is over 700 m away and
        // would fail.
        QVERIFY(qAbs(labels[0].coordinate.latitude - (46.94 + 731.7 / 111132.0)) < 2e-5);
    }

    void placementDropsNamesThatOverlapOrLeaveTheView()
    {
        const MapCoordinate centre { 46.945, 7.435 };
        // The first two share a spot, the third is some 60 km outside the view, and the fourth is
        // 0.002° north, about 136 view points above the centre, which is far enough to clear the
        // first name.
        const BaseMap map { { poi("cafe", QStringLiteral("First"), centre),
            poi("cafe", QStringLiteral("Second on top"), centre),
            poi("cafe", QStringLiteral("Far away"), { 47.5, 8.0 }),
            poi("cafe", QStringLiteral("Apart"), { centre.latitude + 0.002, centre.longitude }) } };
        const BaseMapLabels labels(BaseMapStyle::labels(map), kColors, 2);
        QVERIFY(!labels.image(0).isNull());
        QCOMPARE(labels.image(0).devicePixelRatio(), 2.0);
        QList<qsizetype> shown;
        // `index` refers to the list the labels were built from, so 0 and 3 below mean "First" and
        // "Apart". Of two names that collide, the earlier one stays. Names of points are written
        // level, hence the rotation of 0.
        for (const BaseMapLabelPlacement &p : labels.place(cameraAt(centre))) {
            shown.append(p.index);
            QCOMPARE(p.rotation, 0.0);
        }
        QCOMPARE(shown, (QList<qsizetype> { 0, 3 }));
        MapCamera broken = cameraAt(centre);
        // A view without area must give an empty result, not a failure.
        broken.viewSize = QSizeF(0, 0);
        QVERIFY(labels.place(broken).isEmpty());
    }

    // The points are view points with y growing downwards, and positive angles turn clockwise. In
    // rows with `placed` false the last three values are fillers that the test does not read. The
    // explicit `qsizetype` and the decimal points matter, since Qt Test requires the type of each
    // value to match its column.
    void alongTheLongestSegment_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("angle");
        QTest::addColumn<qsizetype>("segment");
        // The legs are 40 and 100 long. A name 50 wide fits the second alone, centred at (40, 50);
        // one of 120 fits neither, although the whole line is 140 long.
        const QList<QPointF> bend { { 0, 0 }, { 40, 0 }, { 40, 100 } };
        QTest::newRow("the longer leg") << bend << 50.0 << true << QPointF(40, 50) << 90.0 << qsizetype(1);
        // The line's direction is 180°, which would put the text upside down, so 0° is expected.
        // In the next row -90° becomes 90° in the same way.
        QTest::newRow("drawn right to left, still upright")
            << QList<QPointF> { { 100, 10 }, { 0, 10 } } << 50.0 << true << QPointF(50, 10) << 0.0
            << qsizetype(0);
        QTest::newRow("drawn upwards, still upright") << QList<QPointF> { { 0, 100 }, { 0, 0 } } << 50.0
                                                      << true << QPointF(0, 50) << 90.0 << qsizetype(0);
        QTest::newRow("rising to the right") << QList<QPointF> { { 0, 100 }, { 100, 0 } } << 50.0 << true
                                             << QPointF(50, 50) << -45.0 << qsizetype(0);
        QTest::newRow("no segment holds the name")
            << bend << 120.0 << false << QPointF() << 0.0 << qsizetype(0);
        // Both segments touch the unusable point. The gap from (0, 0) to (0, 80) must not be
        // bridged, even though it would hold a name 10 wide.
        QTest::newRow("a point the camera cannot show")
            << QList<QPointF> { { 0, 0 }, { qQNaN(), qQNaN() }, { 0, 80 } } << 10.0 << false << QPointF()
            << 0.0 << qsizetype(0);
        QTest::newRow("one point") << QList<QPointF> { { 0, 0 } } << 0.0 << false << QPointF() << 0.0
                                   << qsizetype(0);
    }
    void alongTheLongestSegment()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, width);
        QFETCH(bool, placed);
        const std::optional<LineLabelPlacement> got = placeAlongLongestSegment(points, width);
        QCOMPARE(got.has_value(), placed);
        if (!placed)
            return;
        QFETCH(QPointF, centre);
        QFETCH(double, angle);
        QFETCH(qsizetype, segment);
        QCOMPARE(got->centre, centre);
        QCOMPARE(got->angleDegrees, angle);
        QCOMPARE(got->segment, segment);
        // This check does not depend on the row: a box of 40 by 10 turned a quarter becomes 10 by
        // 40. The small tolerance is needed because the cosine of 90° does not come out as exactly
        // zero in floating point.
        const QRectF turned = rotatedLabelBounds(QPointF(0, 0), QSizeF(40, 10), 90);
        QVERIFY(qAbs(turned.width() - 10) < 1e-9 && qAbs(turned.height() - 40) < 1e-9);
    }

    void roadNamesAreWrittenAlongTheirRoads()
    {
        const MapCoordinate centre { 46.945, 7.435 };
        // A street running north–south through the view, and a lane too short for its name.
        const BaseMap map { { line("transportation_name", "primary",
                                  { { centre.latitude - 0.004, centre.longitude },
                                      { centre.latitude + 0.004, centre.longitude } },
                                  QStringLiteral("Hauptstrasse")),
            line("transportation_name", "minor",
                { { centre.latitude - 0.002, centre.longitude + 0.002 },
                    { centre.latitude - 0.002, centre.longitude + 0.00201 } },
                QStringLiteral("Kurzgasse")) } };
        const BaseMapLabels labels(BaseMapStyle::labels(map), kColors, 2);
        MapCamera camera = cameraAt(centre);
        const QList<BaseMapLabelPlacement> shown = labels.place(camera);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(labels.labels()[shown[0].index].text, QStringLiteral("Hauptstrasse"));
        // A vertical street lies where the upright rule flips the text, and rounding can tip it to
        // either side, so both signs are accepted.
        QCOMPARE(qAbs(shown[0].rotation), 90.0);
        // Turned by 30°, the street on screen is turned too.
        camera.bearing = 30;
        // The same `labels` object serves both cameras, so rotation is worked out for each call of
        // `place`. A street 30° off the vertical is 60° off the horizontal.
        const QList<BaseMapLabelPlacement> turned = labels.place(camera);
        QCOMPARE(turned.size(), 1);
        QVERIFY2(qAbs(qAbs(turned[0].rotation) - 60) < 1e-6, qPrintable(QString::number(turned[0].rotation)));
    }
};

// The labels are made into images, and text drawing in Qt needs a GUI application, which
// `QTEST_MAIN` sets up when Qt Gui is linked.
QTEST_MAIN(TestBaseMapStyle)
#include "tst_basemapstyle.moc"
