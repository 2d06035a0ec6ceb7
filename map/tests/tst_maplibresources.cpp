// SPDX-License-Identifier: MIT
#include "map/maplibresources.h"
#include "platform/mapstyle/geojsonsource.h"
#include "venue/store/navfeature.h"

#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using mapstyle::StyleGeometryType;
using mapstyle::StyleValue;

namespace {

/// The mean of a ring's first four positions (the square's corners).
QPointF meanOfFour(const mapstyle::StyleLine &ring)
{
    double lon = 0, lat = 0;
    // A closed ring repeats its first corner as the fifth position. Stopping at four keeps that
    // corner from counting twice, which would pull the mean towards it.
    for (std::size_t i = 0; i < 4; ++i) {
        lon += ring.at(i).x / 4;
        lat += ring.at(i).y / 4;
    }
    return { lon, lat };
}

// Builds a polygon of one ring and no hole, 0.0001 degrees on each side, with the given position
// as its lowest longitude and latitude. The first corner is repeated at the end, so the ring is
// closed and has five positions. Its centre lies 0.00005 degrees further along both axes:
// square(8.5001, 47.3001) is centred on 8.50015, 47.30015.
NavPolygon square(double lon, double lat)
{
    return { { { lon, lat }, { lon + 0.0001, lat }, { lon + 0.0001, lat + 0.0001 }, { lon, lat + 0.0001 },
        { lon, lat } } };
}

} // namespace

// The tests call the static builders with plain shapes and look at the features they return, so no
// map has to be running. QCOMPARE and QVERIFY leave the test function on failure. That is why a
// size or list check placed before at() also guards the index.
class TestMapLibreSources : public QObject
{
    Q_OBJECT

private slots:
    void unitProperties_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<bool>("ghost");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<bool>("selected");
        // The unit under test has the label "1.04" in every row. A row that expects no label
        // therefore gets that from the type key and not from a missing text.
        QTest::newRow("room") << "office" << false << 3.0 << true << false;
        QTest::newRow("corridor: low, never labelled") << "corridor" << false << 0.3 << false << false;
        // The type is the same as in the first row, so the drop in h from 3.0 to 0.0 comes from
        // the ghost flag alone. The label stays.
        QTest::newRow("ghost: flat") << "office" << true << 0.0 << true << false;
        QTest::newRow("selected: wide outline") << "office" << false << 3.0 << true << true;
    }
    void unitProperties()
    {
        QFETCH(QString, typeKey);
        QFETCH(bool, ghost);
        QFETCH(double, h);
        QFETCH(bool, labelled);
        QFETCH(bool, selected);
        NavUnitShape unit { "r1", { square(8.5, 47.3) }, QColor(0x12, 0xAB, 0xEF), QColor(Qt::black),
            QStringLiteral("1.04"), typeKey, ghost, selected };
        // One unit with one drawable polygon makes one feature, so the first feature carries all
        // the properties checked below.
        const mapstyle::StyleProperties p = MapLibreSources::units({ unit }).at(0).properties;
        QCOMPARE(p.value(u"id"), StyleValue::fromString("r1"));
        // Colours are written as upper-case hex text with six digits, so a change of case or an
        // added alpha pair would fail here.
        QCOMPARE(p.value(u"fill"), StyleValue::fromString("#12ABEF"));
        QCOMPARE(p.value(u"stroke"), StyleValue::fromString("#000000"));
        QCOMPARE(p.value(u"type_key"), StyleValue::fromString(typeKey));
        QCOMPARE(p.value(u"ghost"), StyleValue::fromBool(ghost));
        QCOMPARE(p.value(u"h"), StyleValue::fromNumber(h));
        QCOMPARE(p.value(u"b"), StyleValue::fromNumber(0));
        QCOMPARE(p.contains(u"label"), labelled);
        // An unselected unit's outline width must equal a default-constructed StyleValue. Only a
        // selected unit carries kSelectedOutline.
        QCOMPARE(
            p.value(u"w"), selected ? StyleValue::fromNumber(NavUnitShape::kSelectedOutline) : StyleValue());
    }

    void routeLeavesOutLinesOfOnePoint()
    {
        // The first line has a single position and cannot be drawn, the second has two. Only the
        // second may come back, without any properties.
        const QList<NavLine> lines { { { 8.5, 47.3 } }, { { 8.5, 47.3 }, { 8.6, 47.3 } } };
        const MapLibreSources::Features f = MapLibreSources::route(lines);
        QCOMPARE(f.size(), std::size_t(1));
        QVERIFY(f.at(0).properties.isEmpty());
        QCOMPARE(f.at(0).geometryType(), StyleGeometryType::lineString);
    }

    void buildingsGetANamePointEvenWithoutPolygons()
    {
        // The last field, 1200 here, returns negated as "sort" on the name point. In ascending
        // order a building with 1200 thus comes before one with 0.
        NavBuildingShape shaped { "HG", QStringLiteral("Hauptgebäude"), { square(8.5, 47.3) }, {},
            { 8.50005, 47.30005 }, 1200 };
        NavBuildingShape bare { "NW", std::nullopt, {}, {}, { 8.6, 47.3 }, 0 };
        const MapLibreSources::Features f = MapLibreSources::buildings({ shaped, bare });
        // The first building gives a polygon and a point, the second has no polygons and gives
        // just its point: 2 + 1 = 3, in the order of the input.
        QCOMPARE(f.size(), std::size_t(3));
        QCOMPARE(f.at(0).geometryType(), StyleGeometryType::polygon);
        QCOMPARE(f.at(1).geometryType(), StyleGeometryType::point);
        QCOMPARE(f.at(1).properties.value(u"sort"), StyleValue::fromNumber(-1200));
        QCOMPARE(f.at(2).properties.value(u"code"), StyleValue::fromString("NW"));
        // A building without a name leaves the key out altogether instead of writing an empty
        // text.
        QVERIFY(!f.at(2).properties.contains(u"name"));
    }

    /// The current slab's glows, the target column over the footprint's box centre without a
    /// target room, and no "room" feature then.
    void floorStackFeatures()
    {
        MapLibreSources::FloorStack stack;
        // The four corners are given open. Their box runs from 8.5 to 8.5004 and from 47.3 to
        // 47.3002, so its centre is 8.5002, 47.3001.
        stack.footprint = { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        // The two numbers are a slab's base and top, and the flag marks the current one. L1 is
        // current and runs from 0.5 to 3, with free space above it up to L2 at 9.
        stack.slabs
            = { { "L0", "E", 0, 0.5, false }, { "L1", "1", 0.5, 3, true }, { "L2", "2", 9, 12, false } };
        stack.glowColor = QColor(0xFF, 0x80, 0x00);
        stack.slabColor = QColor(0x80, 0x80, 0x80);
        const MapLibreSources::Features f = MapLibreSources::floorStack(stack);
        QStringList kinds;
        for (const mapstyle::StyleFeature &feature : f)
            kinds << feature.properties.value(u"kind").toString();
        // Slab 1 (base 0.5) has no glow below: 0.5 - 0.6 is not above 0.1.
        QCOMPARE(kinds, (QStringList { "slab", "current", "glow", "current", "slab" }));
        // The current slab takes the glow colour, not the slab colour.
        QCOMPARE(f.at(1).properties.value(u"level_id"), StyleValue::fromString("L1"));
        QCOMPARE(f.at(1).properties.value(u"color"), StyleValue::fromString("#FF8000"));
        // The glow above starts 0.6 over the current slab's top of 3 and ends 1.8 over it, hence
        // 3.6 and 4.8.
        QCOMPARE(f.at(2).properties.value(u"base"), StyleValue::fromNumber(3.6));
        QCOMPARE(f.at(2).properties.value(u"top"), StyleValue::fromNumber(4.8));
        // The fourth feature is the target column. It shares the kind "current" with the slab, so
        // it is told apart by position. Its top of 21 is 9 above the highest slab's top of 12.
        QCOMPARE(f.at(3).properties.value(u"top"), StyleValue::fromNumber(21));
        const QPointF centre = meanOfFour(f.at(3).geometry.polygons.at(0).at(0));
        // The mean is summed from quarters and carries rounding errors, so it is compared with a
        // tolerance, not for equality.
        QCOMPARE_LE(std::abs(centre.x() - 8.5002), 1e-9);
        QCOMPARE_LE(std::abs(centre.y() - 47.3001), 1e-9);
        // The footprint outline comes closed.
        QCOMPARE(MapLibreSources::floorStackFoot(stack).at(0).geometry.polygons.at(0).at(0).size(),
            std::size_t(5));
    }

    /// The column stands over the target room's first ring's centroid; a target whose first
    /// ring has no points falls back to the footprint's box centre (not to 0°, 0°).
    void theTargetColumnStandsOverTheRoom_data()
    {
        QTest::addColumn<QList<NavPolygon>>("target");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        QTest::addColumn<QString>("fourth");
        // The room's centre, 8.50015, 47.30015, differs from the footprint's box centre, 8.5002,
        // 47.3001, so the two rows show which of them the column used.
        QTest::newRow("a room") << QList<NavPolygon> { square(8.5001, 47.3001) } << 8.50015 << 47.30015
                                << "room";
        // Nothing of that room can be drawn, so it gets no feature either.
        QTest::newRow("a first ring without points")
            << QList<NavPolygon> { NavPolygon { NavRing {} } } << 8.5002 << 47.3001 << "slab";
    }
    void theTargetColumnStandsOverTheRoom()
    {
        QFETCH(QList<NavPolygon>, target);
        QFETCH(double, lon);
        QFETCH(double, lat);
        QFETCH(QString, fourth);
        MapLibreSources::FloorStack stack;
        stack.footprint = { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        // The current slab starts at 0, which leaves no space for a glow below it. The column is
        // therefore the third feature in both rows.
        stack.slabs = { { "L0", "E", 0, 3, true }, { "L1", "1", 6, 9, false } };
        stack.target = target;
        const MapLibreSources::Features f = MapLibreSources::floorStack(stack);
        // slab, glow above, column, room (when it has a shape), slab
        const QPointF centre = meanOfFour(f.at(2).geometry.polygons.at(0).at(0));
        QCOMPARE_LE(std::abs(centre.x() - lon), 1e-9);
        QCOMPARE_LE(std::abs(centre.y() - lat), 1e-9);
        // With a drawable room its feature comes right after the column. Without one the next slab
        // moves up into that place.
        QCOMPARE(f.at(3).properties.value(u"kind"), StyleValue::fromString(fourth));
    }

    void anOffStackWritesEmptySources_data()
    {
        QTest::addColumn<int>("slabs");
        QTest::addColumn<int>("points");
        // Each row breaks one condition and keeps the other: one slab with a full footprint, then
        // three slabs with a footprint of two points.
        QTest::newRow("one slab") << 1 << 4;
        QTest::newRow("footprint of two points") << 3 << 2;
    }
    void anOffStackWritesEmptySources()
    {
        QFETCH(int, slabs);
        QFETCH(int, points);
        MapLibreSources::FloorStack stack;
        for (int i = 0; i < slabs; ++i)
            stack.slabs.append({ QString::number(i), QString::number(i), i * 3.0, i * 3.0 + 3, i == 0 });
        const NavRing ring { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        // Four points keep the whole ring, two leave a single edge without area.
        stack.footprint = ring.mid(0, points);
        QVERIFY(MapLibreSources::floorStack(stack).empty());
        QVERIFY(MapLibreSources::floorStackFoot(stack).empty());
    }

    /// The features are those the style engine's GeoJSON reader makes of the same shapes written
    /// as text: the same parts kept and left out, the same property values.
    void theFeaturesAreWhatTheReaderMakesOfTheSameShapes_data()
    {
        QTest::addColumn<QList<NavPolygon>>("polygons");
        // Counts features, not polygons: all polygons of one unit go into one feature, so two
        // squares still give 1.
        QTest::addColumn<int>("kept");
        // A closed triangle has four positions, the fewest GeoJSON allows for a ring, so this hole
        // is kept.
        const NavRing hole { { 8.50002, 47.30002 }, { 8.50004, 47.30002 }, { 8.50004, 47.30004 },
            { 8.50002, 47.30002 } };
        // Closed, but with three positions only, one fewer than a ring needs.
        const NavRing shortRing { { 8.5, 47.3 }, { 8.5001, 47.3 }, { 8.5, 47.3 } };
        NavPolygon offGlobe = square(8.5, 47.3);
        // Longitude 200 lies outside ±180. The second corner is replaced and not the first, so the
        // ring stays closed, and the four positions left after the drop are still enough.
        offGlobe[0][1] = { 200, 47.3 };
        QTest::newRow("a square") << QList<NavPolygon> { square(8.5, 47.3) } << 1;
        QTest::newRow("two squares, one with a hole")
            << QList<NavPolygon> { square(8.5, 47.3), NavPolygon { square(8.6, 47.3)[0], hole } } << 1;
        QTest::newRow("a hole too short is left out")
            << QList<NavPolygon> { NavPolygon { square(8.5, 47.3)[0], shortRing } } << 1;
        QTest::newRow("an outer ring too short drops the polygon")
            << QList<NavPolygon> { NavPolygon { shortRing, hole }, square(8.6, 47.3) } << 1;
        QTest::newRow("a position off the globe is dropped") << QList<NavPolygon> { offGlobe } << 1;
        QTest::newRow("nothing left: no feature") << QList<NavPolygon> { NavPolygon { shortRing } } << 0;
        QTest::newRow("no polygons: no feature") << QList<NavPolygon> {} << 0;
    }
    void theFeaturesAreWhatTheReaderMakesOfTheSameShapes()
    {
        QFETCH(QList<NavPolygon>, polygons);
        QFETCH(int, kept);
        NavUnitShape unit { "r1", polygons, QColor(0x12, 0xAB, 0xEF), QColor(Qt::black),
            QStringLiteral("1.04"), QStringLiteral("office"), false };
        const MapLibreSources::Features built = MapLibreSources::units({ unit });
        // These must be exactly the properties units() writes for this unit. A property added
        // there has to be added here too, or the comparison fails. The unit is not selected, so
        // there is no "w".
        const QJsonObject properties { { "id", "r1" }, { "fill", "#12ABEF" }, { "stroke", "#000000" },
            { "type_key", "office" }, { "ghost", false }, { "h", 3.0 }, { "b", 0 }, { "label", "1.04" } };
        const mapstyle::GeoJsonSource read = mapstyle::GeoJsonSource::read(
            geoJSONFeatureCollectionData({ geoJSONPolygonFeature(polygons, properties) }));
        QCOMPARE(built.size(), std::size_t(kept));
        QVERIFY(built == read.features);
        // Latitude 95 is beyond the pole. The two positions around it are enough for a line, and
        // both ways of building it must treat the middle one alike.
        const NavLine line { { 8.5, 47.3 }, { 8.5, 95 }, { 8.6, 47.3 } };
        QVERIFY(MapLibreSources::route({ line })
            == mapstyle::GeoJsonSource::read(geoJSONFeatureCollectionData({ geoJSONLineFeature(line, {}) }))
                   .features);
    }
};

QTEST_GUILESS_MAIN(TestMapLibreSources)
#include "tst_maplibresources.moc"
