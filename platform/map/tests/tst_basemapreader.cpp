// SPDX-License-Identifier: MIT
// The base map reader: what it keeps, splits and leaves out of a GeoJSON collection.
#include "platform/map/basemaploader.h"
#include "platform/map/basemapreader.h"

#include <QFile>
#include <QtTest>

using namespace qvn::map;

namespace {

// Runs tables of small inputs through the base map reader and through the loader's choice of file
// address. The helpers wrap a fragment of geometry into a whole collection, so a row shows little
// more than the part it is about. Each slot ending in _data fills the table that Qt Test feeds,
// row by row, to the slot of the same name, which fetches the columns by name and type. A last
// test looks at the fields of a single line instead of counts.
QByteArray collection(const QByteArray &features)
{
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}

// The default properties carry a layer, so that rows about geometry are not skipped for want of
// one; the "no layer" row passes its own.
QByteArray feature(
    const QByteArray &geometry, const QByteArray &properties = R"({"layer":"water","class":"lake"})")
{
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry + "}";
}

// Four positions, longitude first, with the last repeating the first; that repeat is what closes
// the ring.
const QByteArray kSquare = "[[7.43,46.94],[7.44,46.94],[7.44,46.95],[7.43,46.94]]";
// Shares its first three positions with the closed ring and differs in the fourth, so closure is
// what the polygon rows tell apart.
const QByteArray kOpen = "[[7.43,46.94],[7.44,46.94],[7.44,46.95],[7.45,46.96]]";

} // namespace

class TestBaseMapReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("skipped");
        // Parts expected in the first feature; -1 where no feature is expected and there is
        // nothing to look into.
        QTest::addColumn<int>("firstParts");

        // One ring serves as both outline and hole, since only the number of parts is compared.
        QTest::newRow("polygon with hole")
            << collection(feature(R"({"type":"Polygon","coordinates":[)" + kSquare + "," + kSquare + "]}"))
            << true << 1 << 0 << 2;
        // The dropped hole does not count as skipped: that number stays 0 because the feature
        // itself survives.
        QTest::newRow("open hole dropped, polygon kept")
            << collection(feature(R"({"type":"Polygon","coordinates":[)" + kSquare + "," + kOpen + "]}"))
            << true << 1 << 0 << 1;
        QTest::newRow("open outer ring")
            << collection(feature(R"({"type":"Polygon","coordinates":[)" + kOpen + "]}")) << true << 0 << 1
            << -1;
        // Two polygons become two features of one part each, not one feature with two parts.
        QTest::newRow("multipolygon split") << collection(
            feature(R"({"type":"MultiPolygon","coordinates":[[)" + kSquare + "],[" + kSquare + "]]}"))
                                            << true << 2 << 0 << 1;
        QTest::newRow("one-point line")
            << collection(feature(R"({"type":"LineString","coordinates":[[7.4,46.9]]})")) << true << 0 << 1
            << -1;
        // 88 is a valid latitude on the globe, so this row pins a limit tighter than 90°.
        QTest::newRow("latitude off the map")
            << collection(feature(R"({"type":"Point","coordinates":[7.4,88]})")) << true << 0 << 1 << -1;
        QTest::newRow("no layer") << collection(
            feature(R"({"type":"Point","coordinates":[7.4,46.9]})", R"({"class":"cafe"})"))
                                  << true << 0 << 1 << -1;
        QTest::newRow("unknown geometry")
            << collection(feature(R"({"type":"Circle","coordinates":[7.4,46.9]})")) << true << 0 << 1 << -1;
        // Each member becomes a feature of its own. The point comes first, so the one part
        // expected is the point's.
        QTest::newRow("geometry collection by member") << collection(
            feature(R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[7.4,46.9]},)"
                    R"({"type":"Polygon","coordinates":[)"
                + kSquare + "]}]}")) << true << 2 << 0 << 1;
        // The whole line goes; it is neither cut in two nor drawn straight across the missing
        // position.
        QTest::newRow("a position off the map drops its line")
            << collection(feature(R"({"type":"LineString","coordinates":[[7.4,46.9],[7.5,88],[7.6,46.9]]})"))
            << true << 0 << 1 << -1;
        // A member that is not even an object is counted as skipped, and the collection around it
        // remains readable.
        QTest::newRow("not a feature") << collection("17") << true << 0 << 1 << -1;
        QTest::newRow("empty collection") << collection({}) << true << 0 << 0 << -1;
        // Cutting three characters removes the closing brackets of the feature, the array and the
        // collection, so the JSON itself is broken and nothing is returned.
        QTest::newRow("truncated")
            << collection(feature(R"({"type":"Point","coordinates":[7.4,46.9]})")).chopped(3) << false << 0
            << 0 << -1;
        QTest::newRow("not a collection") << QByteArray(R"({"type":"Feature"})") << false << 0 << 0 << -1;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << -1;
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(int, features);
        QFETCH(int, skipped);
        QFETCH(int, firstParts);
        const auto map = BaseMapReader::read(bytes);
        QCOMPARE(map.has_value(), readable);
        // Unreadable input has no counts to compare, so the remaining columns do not matter for
        // those rows.
        if (!map)
            return;
        QCOMPARE(map->features.size(), features);
        QCOMPARE(map->skipped, skipped);
        // The guard also keeps first() from being called on an empty list.
        if (firstParts >= 0)
            QCOMPARE(map->features.first().parts.size(), firstParts);
    }

    // The loader follows a descriptor only to a file of the descriptor's own origin.
    void fileURL_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("server path") << QByteArray("{\"geojson\":\"/tiles/planet.geojson\"}")
                                     << "https://tiles.example:8443/tiles/planet.geojson";
        // Resolved against the descriptor's own address, whose last path segment is replaced, so
        // the result equals that of the row above.
        QTest::newRow("relative") << QByteArray("{\"geojson\":\"planet.geojson\"}")
                                  << "https://tiles.example:8443/tiles/planet.geojson";
        QTest::newRow("same origin") << QByteArray("{\"geojson\":\"https://tiles.example:8443/p.geojson\"}")
                                     << "https://tiles.example:8443/p.geojson";
        QTest::newRow("other host") << QByteArray("{\"geojson\":\"https://evil.example:8443/p.geojson\"}")
                                    << "";
        // Without a port, https means 443, which differs from the descriptor's 8443.
        QTest::newRow("other port") << QByteArray("{\"geojson\":\"https://tiles.example/p.geojson\"}") << "";
        QTest::newRow("other scheme")
            << QByteArray("{\"geojson\":\"http://tiles.example:8443/p.geojson\"}") << "";
        // Two leading slashes keep the scheme but name a new host, so this must not pass for a
        // server path.
        QTest::newRow("scheme-relative host")
            << QByteArray("{\"geojson\":\"//evil.example/p.geojson\"}") << "";
        QTest::newRow("no member") << QByteArray("{\"tilejson\":\"3.0.0\"}") << "";
        QTest::newRow("not text") << QByteArray("{\"geojson\":17}") << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << "";
    }

    void fileURL()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, expected);
        const auto url = BaseMapLoader::fileURL(
            QUrl(QStringLiteral("https://tiles.example:8443/tiles/planet")), descriptor);
        // A refusal is compared as an empty string, which lets one text column cover both
        // outcomes.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void keepsLayerClassAndGermanName()
    {
        // Both names are present and differ, so the test shows that the German one wins over the
        // plain one.
        const auto map = BaseMapReader::read(collection(feature(
            R"({"type":"LineString","coordinates":[[7.43,46.94],[7.45,46.95]]})",
            R"({"layer":"transportation_name","class":"secondary","name":"Uni Road","name:de":"Hochschulstrasse"})")));
        QVERIFY(map && map->features.size() == 1);
        const BaseMapFeature &f = map->features.first();
        QCOMPARE(f.layer, QStringLiteral("transportation_name"));
        QCOMPARE(f.featureClass, QStringLiteral("secondary"));
        QCOMPARE(f.name, QStringLiteral("Hochschulstrasse"));
        QCOMPARE(f.geometry, BaseMapFeature::Geometry::Line);
        // MapCoordinate takes latitude first, the reverse of the GeoJSON position [7.45,46.95], so
        // a swapped pair would fail here.
        QCOMPARE(f.parts.first().last(), (MapCoordinate { 46.95, 7.45 }));
    }
};

QTEST_GUILESS_MAIN(TestBaseMapReader)
#include "tst_basemapreader.moc"
