// SPDX-License-Identifier: MIT
// The floor-plan GeoJSON reader, the representative point and the GeoJSON writer.
#include "venue/store/navfeature.h"

#include <QJsonDocument>
#include <QTest>

using namespace qvn;

namespace {

// Checks the GeoJSON reader, the representative point, the ring centroid and the writing
// functions, partly against values worked out by hand and partly by reading back what was written.
// Many cases start as text: collection() wraps feature texts into a FeatureCollection,
// parseCollection() reads it, and the resulting fields are compared. A slot whose name ends in
// _data supplies the rows for the slot named without it. Bad input is tested at two levels, the
// rejected document and the skipped feature. The slots share no state and can run alone or in any
// order.
QByteArray collection(const QByteArray &features)
{
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}

// Takes longitude first and adds nothing: the ring is closed only when the caller repeats the
// first point.
NavRing ring(std::initializer_list<std::pair<double, double>> points)
{
    NavRing out;
    for (const auto &[lon, lat] : points)
        out.append({ lon, lat });
    return out;
}

} // namespace

class TestNavFeature : public QObject
{
    Q_OBJECT

private slots:
    // Faults that reject everything. The truncated text and the row with the null element both
    // begin with a usable point, which must not be returned either.
    void rejectsWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not json") << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("truncated") << QByteArray(
            R"({"features":[{"geometry":{"type":"Point","coordinates":[1,2]}})");
        // Valid JSON, but the top level must be an object; the collection inside the array is not
        // looked for.
        QTest::newRow("top-level array") << QByteArray(R"([{"features":[]}])");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("no features") << QByteArray(R"({"type":"FeatureCollection"})");
        QTest::newRow("features not array") << QByteArray(R"({"features":{}})");
        // Null is not an object and rejects the whole array. An empty object is merely skipped, as
        // indexCountsSkippedFeatures() shows.
        QTest::newRow("one null element")
            << collection(R"({"geometry":{"type":"Point","coordinates":[1,2]}},null)");
        QTest::newRow("empty bytes") << QByteArray();
    }
    void rejectsWholeDocument()
    {
        QFETCH(QByteArray, bytes);
        // Starts as true, so the test also fails when the reader leaves the flag untouched.
        bool readable = true;
        QVERIFY(NavFeature::parseCollection(bytes, &readable).isEmpty());
        QVERIFY(!readable);
    }

    void emptyCollectionIsReadable()
    {
        bool readable = false;
        // The list is as empty as for rejected bytes; the flag alone tells the two apart.
        QVERIFY(NavFeature::parseCollection(collection(""), &readable).isEmpty());
        QVERIFY(readable);
    }

    // One feature text per row. Rows with a count of 0 fill the remaining columns with blanks,
    // since features() returns before it reads them.
    void features_data()
    {
        QTest::addColumn<QByteArray>("feature");
        QTest::addColumn<int>("count"); // features returned
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind"); // NavFeature::Kind
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<int>("polygons");
        // Counts the points of each ring in the first polygon. Later polygons are covered by the
        // `polygons` number alone.
        QTest::addColumn<QList<int>>("ringSizes"); // of polygon 0
        QTest::addColumn<int>("linePoints");
        QTest::addColumn<std::optional<NavLonLat>>("point");

        const auto none = std::optional<NavLonLat> {};
        // With no id anywhere the position gives "f0", and the type key keeps its default,
        // "other".
        QTest::newRow("polygon without properties")
            << QByteArray(R"({"geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]}})") << 1
            << "f0" << int(NavFeature::Kind::unit) << "other" << 1 << QList<int> { 4 } << 0 << none;
        // Five points in the outer ring and four in the hole, the repeated closing points
        // included.
        QTest::newRow("polygon with a hole") << QByteArray(
            R"({"id":"r1","properties":{"type_key":"lecture"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,4],[0,0]],[[1,1],[2,1],[2,2],[1,1]]]}})")
                                             << 1 << "r1" << int(NavFeature::Kind::unit) << "lecture" << 1
                                             << QList<int> { 5, 4 } << 0 << none;
        // Of the four positions, ["a",1] lacks a number and [2] is too short, which leaves two.
        // The text "x" is no ring and goes, while [] stays as an empty ring, hence sizes 2 and 0.
        QTest::newRow("ring points malformed are dropped")
            << QByteArray(
                   R"({"geometry":{"type":"Polygon","coordinates":[[[0,0],["a",1],[2],[1,1]],"x",[]]}})")
            << 1 << "f0" << int(NavFeature::Kind::unit) << "other" << 1 << QList<int> { 2, 0 } << 0 << none;
        // The 5 is dropped and two polygons remain. The first ring is open and keeps its three
        // points, because the reader does not close it.
        QTest::newRow("multipolygon skips non-arrays") << QByteArray(
            R"({"geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[0,1]]],5,[[[2,2],[3,2],[2,3],[2,2]]]]}})")
                                                       << 1 << "f0" << int(NavFeature::Kind::unit) << "other"
                                                       << 2 << QList<int> { 3 } << 0 << none;
        // Empty coordinates are still an array, so the feature is kept as a unit without polygons.
        QTest::newRow("empty multipolygon")
            << QByteArray(R"({"geometry":{"type":"MultiPolygon","coordinates":[]}})") << 1 << "f0"
            << int(NavFeature::Kind::unit) << "other" << 0 << QList<int> {} << 0 << none;
        // The altitude 100 is ignored, and "lift" from the kind replaces "entrance" from the type
        // key.
        QTest::newRow("point with altitude and kind") << QByteArray(
            R"({"properties":{"type_key":"entrance","kind":"lift"},"geometry":{"type":"Point","coordinates":[1.5,2.5,100]}})")
                                                      << 1 << "f0" << int(NavFeature::Kind::poi) << "lift"
                                                      << 0 << QList<int> {} << 0
                                                      << std::optional<NavLonLat>(NavLonLat { 1.5, 2.5 });
        // JSON true and false count as 1 and 0, so this is the position (1, 0).
        QTest::newRow("point keeps its type key without kind") << QByteArray(
            R"({"properties":{"type_key":"entrance"},"geometry":{"type":"Point","coordinates":[true,false]}})")
                                                               << 1 << "f0" << int(NavFeature::Kind::poi)
                                                               << "entrance" << 0 << QList<int> {} << 0
                                                               << std::optional<NavLonLat>(
                                                                      NavLonLat { 1, 0 });
        // One number is no position, and a poi cannot do without its point, so the feature is
        // skipped.
        QTest::newRow("point too short") << QByteArray(R"({"geometry":{"type":"Point","coordinates":[1.5]}})")
                                         << 0 << "" << 0 << "" << 0 << QList<int> {} << 0 << none;
        // None of the three positions can be read: "a" is text, [2] is too short and null is no
        // array. The line is kept all the same.
        QTest::newRow("line with malformed points")
            << QByteArray(R"({"geometry":{"type":"LineString","coordinates":[["a",1],[2],null]}})") << 1
            << "f0" << int(NavFeature::Kind::line) << "other" << 0 << QList<int> {} << 0 << none;
        QTest::newRow("lower-case type skipped")
            << QByteArray(R"({"geometry":{"type":"polygon","coordinates":[]}})") << 0 << "" << 0 << "" << 0
            << QList<int> {} << 0 << none;
        // Valid GeoJSON, but not one of the four geometry types the reader takes.
        QTest::newRow("multi line skipped")
            << QByteArray(R"({"geometry":{"type":"MultiLineString","coordinates":[[[0,0],[1,1]]]}})") << 0
            << "" << 0 << "" << 0 << QList<int> {} << 0 << none;
        // Coordinates of the wrong type skip the feature; they are not treated as an empty polygon
        // list.
        QTest::newRow("polygon coordinates not array")
            << QByteArray(R"({"geometry":{"type":"Polygon","coordinates":"0,0"}})") << 0 << "" << 0 << "" << 0
            << QList<int> {} << 0 << none;
        QTest::newRow("empty geometry")
            << QByteArray(R"({"geometry":{}})") << 0 << "" << 0 << "" << 0 << QList<int> {} << 0 << none;
        // The 17 in the properties is not text and is passed over, so the feature's own number is
        // used and written as "42".
        QTest::newRow("numeric own id") << QByteArray(
            R"({"id":42,"properties":{"id":17},"geometry":{"type":"Point","coordinates":[0,0]}})")
                                        << 1 << "42" << int(NavFeature::Kind::poi) << "other" << 0
                                        << QList<int> {} << 0 << std::optional<NavLonLat>(NavLonLat { 0, 0 });
        QTest::newRow("property id wins") << QByteArray(
            R"({"id":"own","properties":{"id":"prop"},"geometry":{"type":"Point","coordinates":[0,0]}})")
                                          << 1 << "prop" << int(NavFeature::Kind::poi) << "other" << 0
                                          << QList<int> {} << 0
                                          << std::optional<NavLonLat>(NavLonLat { 0, 0 });
    }
    void features()
    {
        QFETCH(QByteArray, feature);
        QFETCH(int, count);
        const QList<NavFeature> parsed = NavFeature::parseCollection(collection(feature));
        QCOMPARE(parsed.size(), count);
        if (count == 0)
            return;
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, typeKey);
        QFETCH(int, polygons);
        QFETCH(QList<int>, ringSizes);
        QFETCH(std::optional<NavLonLat>, point);
        const NavFeature &f = parsed.first();
        QCOMPARE(f.id, id);
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.typeKey, typeKey);
        QCOMPARE(f.polygons.size(), polygons);
        QList<int> sizes;
        // first() needs a polygon to exist. Without one `sizes` stays empty and must match an
        // empty column.
        if (!f.polygons.isEmpty()) {
            for (const NavRing &r : f.polygons.first())
                sizes.append(int(r.size()));
        }
        QCOMPARE(sizes, ringSizes);
        // Presence is compared first: a failed QCOMPARE leaves the function, so the dereference
        // below is reached only when both sides agree.
        QCOMPARE(f.point.has_value(), point.has_value());
        if (point)
            QCOMPARE(*f.point, *point);
    }

    void indexCountsSkippedFeatures()
    {
        // The unknown geometry type and the empty object are both skipped but still use up
        // positions 0 and 1, so the point is named "f2".
        const auto parsed = NavFeature::parseCollection(collection(
            R"({"geometry":{"type":"Nope"}},{},{"geometry":{"type":"Point","coordinates":[0,0]}})"));
        QCOMPARE(parsed.size(), 1);
        QCOMPARE(parsed.first().id, QStringLiteral("f2"));
    }

    void properties()
    {
        // A property of the wrong type is lost on its own, without taking the feature along. In
        // the first feature the type key 5 is not text and leaves "other", 12.7 seats become 12,
        // an area of true becomes 1.0, and the use type 3 gives nothing.
        const auto parsed = NavFeature::parseCollection(collection(
            R"({"properties":{"type_key":5,"seats":12.7,"area_m2":true,"name":"Aurora","code":"HG E.04","use_type":3},)"
            R"("geometry":{"type":"Polygon","coordinates":[]}},)"
            R"({"properties":{"seats":"12","area_m2":"9"},"geometry":{"type":"Polygon","coordinates":[]}})"));
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(parsed[0].typeKey, QStringLiteral("other"));
        QCOMPARE(parsed[0].seats, std::optional<qint64>(12));
        QCOMPARE(parsed[0].areaM2, std::optional<double>(1.0));
        QCOMPARE(parsed[0].name, std::optional<QString>(QStringLiteral("Aurora")));
        QCOMPARE(parsed[0].code, std::optional<QString>(QStringLiteral("HG E.04")));
        QVERIFY(!parsed[0].useType);
        // Empty coordinates under "Polygon" still make one polygon, only without rings. Under
        // "MultiPolygon" they make none.
        QVERIFY(parsed[0].polygons.first().isEmpty());
        // The texts "12" and "9" look like numbers but are not converted.
        QVERIFY(!parsed[1].seats);
        QVERIFY(!parsed[1].areaM2);
    }

    void center_data()
    {
        QTest::addColumn<QByteArray>("feature");
        QTest::addColumn<std::optional<NavLonLat>>("expected");
        // The outer rings have 4 and 6 points, so the second wins. Its closing point is stored
        // twice; the extra edges have no length, and the centroid stays in the middle of the
        // square, at (11, 11).
        QTest::newRow("second polygon has more points") << QByteArray(
            R"({"geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[10,10],[12,10],[12,12],[10,12],[10,10],[10,10]]]]}})")
                                                        << std::optional<NavLonLat>(NavLonLat { 11, 11 });
        // Both outer rings have five points, and center() replaces its choice only for a greater
        // count, so the first square, around (1, 1), stays.
        QTest::newRow("tie takes the first") << QByteArray(
            R"({"geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[2,0],[2,2],[0,2],[0,0]]],[[[10,10],[12,10],[12,12],[10,12],[10,10]]]]}})")
                                             << std::optional<NavLonLat>(NavLonLat { 1, 1 });
        QTest::newRow("line of five takes index 2") << QByteArray(
            R"({"geometry":{"type":"LineString","coordinates":[[0,0],[1,1],[2,2],[3,3],[4,4]]}})")
                                                    << std::optional<NavLonLat>(NavLonLat { 2, 2 });
        // 2 / 2 is index 1, so the end point is returned and not the middle between the two.
        QTest::newRow("line of two takes the second")
            << QByteArray(R"({"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})")
            << std::optional<NavLonLat>(NavLonLat { 1, 1 });
        QTest::newRow("empty multipolygon has none")
            << QByteArray(R"({"geometry":{"type":"MultiPolygon","coordinates":[]}})")
            << std::optional<NavLonLat> {};
        // The only outer ring has 0 points, so center() must not ask ringCentroid(), whose (0, 0)
        // for an empty ring would look like a real place.
        QTest::newRow("empty outer ring has none")
            << QByteArray(R"({"geometry":{"type":"Polygon","coordinates":[[]]}})")
            << std::optional<NavLonLat> {};
    }
    void center()
    {
        QFETCH(QByteArray, feature);
        QFETCH(std::optional<NavLonLat>, expected);
        const auto parsed = NavFeature::parseCollection(collection(feature));
        QCOMPARE(parsed.size(), 1);
        const auto c = parsed.first().center();
        QCOMPARE(c.has_value(), expected.has_value());
        if (expected) {
            // The centroid comes out of divisions, so an exact comparison could fail on rounding.
            // A billionth of a degree is about a tenth of a millimetre on the ground.
            QVERIFY(qAbs(c->lon - expected->lon) < 1e-9);
            QVERIFY(qAbs(c->lat - expected->lat) < 1e-9);
        }
    }

    void centroid()
    {
        // The repeated corner must not pull the result: the plain mean of these five points would
        // be (0.4, 0.4), while the area centroid is (0.5, 0.5).
        const NavLonLat square = ringCentroid(ring({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } }));
        QVERIFY(qAbs(square.lon - 0.5) < 1e-12 && qAbs(square.lat - 0.5) < 1e-12);
        // Three points on one line enclose no area, so the mean is used: (0 + 1 + 2) / 3 = 1 on
        // both axes.
        QCOMPARE(ringCentroid(ring({ { 0, 0 }, { 1, 1 }, { 2, 2 } })), (NavLonLat { 1, 1 }));
        QCOMPARE(ringCentroid(ring({ { 2, 4 } })), (NavLonLat { 2, 4 }));
        QCOMPARE(ringCentroid({}), (NavLonLat { 0, 0 }));
    }

    void writerRoundTrip()
    {
        // A hole is included so that the order of the rings is tested as well: the outer boundary
        // must come back as ring 0.
        const NavPolygon withHole { ring({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 0 } }),
            ring({ { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 1 } }) };
        const QJsonObject single
            = geoJSONPolygonFeature({ withHole }, { { QStringLiteral("code"), QStringLiteral("A") } });
        QCOMPARE(single.value(QLatin1StringView("geometry"))
                     .toObject()
                     .value(QLatin1StringView("type"))
                     .toString(),
            QStringLiteral("Polygon"));
        // An empty list must not be written as "Polygon", which would read back as one polygon
        // without rings.
        const QJsonObject none = geoJSONPolygonFeature({}, {});
        QCOMPARE(
            none.value(QLatin1StringView("geometry")).toObject().value(QLatin1StringView("type")).toString(),
            QStringLiteral("MultiPolygon"));
        const QJsonObject multi = geoJSONPolygonFeature({ withHole, withHole }, {});
        // One feature of each written form, in a fixed order; the indexes into `parsed` below rely
        // on it.
        const QByteArray bytes = geoJSONFeatureCollectionData(
            { single, multi, geoJSONPointFeature({ 0.1234567, 46.9876543 }, {}),
                geoJSONLineFeature({ { 0, 0 }, { 1, 1 } }, {}) });
        const auto parsed = NavFeature::parseCollection(bytes);
        QCOMPARE(parsed.size(), 4);
        // The whole nested list is compared, so a lost hole, a dropped closing point or swapped
        // rings would show.
        QCOMPARE(parsed[0].polygons, QList<NavPolygon> { withHole });
        QCOMPARE(parsed[0].code, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(parsed[1].polygons, (QList<NavPolygon> { withHole, withHole }));
        QCOMPARE(*parsed[2].point, (NavLonLat { 0.1234567, 46.9876543 }));
        QCOMPARE(parsed[3].line.size(), 2);
        // This one is compared as text: with no features the brackets stay empty, and "features"
        // comes before "type" because the keys are sorted.
        QCOMPARE(
            geoJSONFeatureCollectionData({}), QByteArray(R"({"features":[],"type":"FeatureCollection"})"));
    }
};

QTEST_APPLESS_MAIN(TestNavFeature)
#include "tst_navfeature.moc"
