// SPDX-License-Identifier: MIT
// The GeoJSON source reader: geometry kinds as expressions see them, and bad input that must
// cost only the broken part.
#include "platform/mapstyle/geojsonsource.h"

#include <QtTest>

using namespace qvn::mapstyle;

class TestGeoJsonSource : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryGeometryKind()
    {
        const GeoJsonSource source = GeoJsonSource::read(R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "id": "u1", "properties": {"fill": "white", "h": 3},
             "geometry": {"type": "Polygon", "coordinates": [[[7,46],[7.1,46],[7.1,46.1],[7,46]],
                                                            [[7.01,46.01],[7.02,46.01],[7.02,46.02],[7.01,46.01]]]}},
            {"type": "Feature", "id": 7, "properties": {"code": "HG"},
             "geometry": {"type": "MultiPolygon", "coordinates": [[[[7,46],[7.1,46],[7.1,46.1],[7,46]]],
                                                                 [[[8,46],[8.1,46],[8.1,46.1],[8,46]]]]}},
            {"type": "Feature", "properties": null, "geometry": {"type": "Point", "coordinates": [7.5, 46.5, 410]}},
            {"type": "Feature", "geometry": {"type": "MultiLineString", "coordinates": [[[7,46],[7.2,46.2]]]}},
            {"type": "Feature", "properties": {"k": 1}, "geometry": {"type": "GeometryCollection", "geometries": [
                {"type": "Point", "coordinates": [7, 46]}, {"type": "LineString", "coordinates": [[7,46],[7,47]]}]}}
        ]})");
        QVERIFY(source.readable);
        QVERIFY(source.errors.empty());
        QCOMPARE(source.features.size(), std::size_t(6));
        const std::vector<StyleGeometryType> kinds { StyleGeometryType::polygon, StyleGeometryType::polygon,
            StyleGeometryType::point, StyleGeometryType::lineString, StyleGeometryType::point,
            StyleGeometryType::lineString };
        for (std::size_t i = 0; i < kinds.size(); ++i)
            QCOMPARE(source.features[i].geometryType(), kinds[i]);
        QCOMPARE(source.features[0].id, StyleValue::fromString(QStringLiteral("u1")));
        QCOMPARE(source.features[0].geometry.polygons.front().size(), std::size_t(2)); // outer ring and hole
        QCOMPARE(source.features[0].properties.value(QStringLiteral("h")), StyleValue::fromNumber(3));
        QCOMPARE(source.features[1].id, StyleValue::fromNumber(7));
        QCOMPARE(source.features[1].geometry.polygons.size(), std::size_t(2));
        QCOMPARE(source.features[2].geometry.points.front(), (StylePoint { 7.5, 46.5 }));
        // Members of a collection share the feature's properties.
        QCOMPARE(source.features[5].properties.value(QStringLiteral("k")), StyleValue::fromNumber(1));
    }

    /// Properties are found whatever order they come in; of two with one name the later counts;
    /// texts read the same whether they are many, repeated, long or unique.
    void propertiesReadAsWritten()
    {
        QByteArray json = R"({"type": "FeatureCollection", "features": [)";
        for (int i = 0; i < 5000; ++i) {
            json += QStringLiteral(
                R"(%1{"type": "Feature", "properties": {"z": "v%2", "k": "%3", "fill": "%4", )"
                R"("k": "last%2", "a": %2}, "geometry": {"type": "Point", "coordinates": [7, 46]}})")
                        .arg(i ? "," : "")
                        .arg(i)
                        .arg(QString(40, QLatin1Char('x')))
                        .arg(i % 2 ? "#E8E0D0" : "#9A8F80")
                        .toUtf8();
        }
        json += "]}";
        const GeoJsonSource source = GeoJsonSource::read(json);
        QCOMPARE(source.features.size(), std::size_t(5000));
        for (int i : { 0, 1, 4095, 4096, 4999 }) {
            const StyleProperties &p = source.features[std::size_t(i)].properties;
            QCOMPARE(p.size(), 4);
            QCOMPARE(p.value(u"z"), StyleValue::fromString(QStringLiteral("v%1").arg(i)));
            QCOMPARE(p.value(u"k"), StyleValue::fromString(QStringLiteral("last%1").arg(i)));
            QCOMPARE(p.value(u"fill").toString(), QLatin1String(i % 2 ? "#E8E0D0" : "#9A8F80"));
            QCOMPARE(p.value(u"a"), StyleValue::fromNumber(i));
            QVERIFY(!p.contains(u"b"));
            QStringList names;
            for (auto it = p.constBegin(); it != p.constEnd(); ++it)
                names << it.key();
            QCOMPARE(names, (QStringList { "a", "fill", "k", "z" }));
        }
        StyleProperties manual;
        manual.insert(QStringLiteral("n"), StyleValue::fromNumber(1));
        manual.insert(QStringLiteral("m"), StyleValue::fromNumber(2));
        manual.insert(QStringLiteral("n"), StyleValue::fromNumber(3));
        QCOMPARE(manual.size(), 2);
        QCOMPARE(manual.value(u"n"), StyleValue::fromNumber(3));
        QCOMPARE(*manual.constFind(u"m"), StyleValue::fromNumber(2));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("dropped");

        QTest::newRow("not JSON") << QByteArray("{\"type\": \"FeatureCollection\",") << false << 0 << 0 << 0;
        QTest::newRow("JSON array") << QByteArray("[1, 2]") << false << 0 << 0 << 0;
        QTest::newRow("unknown top type") << QByteArray(R"({"type": "Topology"})") << false << 0 << 0 << 0;
        QTest::newRow("features not an array")
            << QByteArray(R"({"type": "FeatureCollection", "features": {}})") << false << 0 << 0 << 0;
        const QByteArray good
            = R"({"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [7, 46]}})";
        const auto collection = [&good](const QByteArray &bad) {
            return R"({"type": "FeatureCollection", "features": [)" + good + "," + bad + "," + good + "]}";
        };
        QTest::newRow("feature not an object") << collection("42") << true << 2 << 1 << 0;
        QTest::newRow("no geometry") << collection(R"({"type": "Feature", "geometry": null})") << true << 2
                                     << 1 << 0;
        QTest::newRow("unknown geometry type")
            << collection(R"({"type": "Feature", "geometry": {"type": "Circle", "coordinates": [7, 46]}})")
            << true << 2 << 1 << 0;
        QTest::newRow("properties not an object") << collection(
            R"({"type": "Feature", "properties": [1], "geometry": {"type": "Point", "coordinates": [7, 46]}})")
                                                  << true << 2 << 1 << 0;
        QTest::newRow("coordinates of wrong shape")
            << collection(R"({"type": "Feature", "geometry": {"type": "Polygon", "coordinates": "x"}})")
            << true << 2 << 1 << 0;
        QTest::newRow("point off the globe")
            << collection(R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1e308, 46]}})")
            << true << 2 << 1 << 1;
        QTest::newRow("positions that are not numbers") << collection(
            R"({"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[7,46],["a",46],[7]]}})")
                                                        << true << 2 << 1 << 2;
        QTest::newRow("one bad position in a ring keeps the ring") << collection(
            R"({"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[7,46],[7.1,46],[200,46],[7.1,46.1],[7,46]]]}})")
                                                                   << true << 3 << 0 << 1;
        QTest::newRow("ring too short") << collection(
            R"({"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[7,46],[7.1,46],[7,46]]]}})")
                                        << true << 2 << 1 << 0;
        QByteArray deepProperty = "1";
        for (int i = 0; i < 70; ++i)
            deepProperty = "[" + deepProperty + "]";
        QTest::newRow("property nested too deep") << collection(R"({"type": "Feature", "properties": {"p": )"
            + deepProperty + R"(}, "geometry": {"type": "Point", "coordinates": [7, 46]}})")
                                                  << true << 2 << 1 << 0;
        QTest::newRow("document nested 100,000 deep") << QByteArray(100'000, '[') << false << 0 << 0 << 0;
        QTest::newRow("number beyond double range")
            << collection(R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1e999, 46]}})")
            << false << 0 << 0 << 0;
        QByteArray nested = R"({"type": "Point", "coordinates": [7, 46]})";
        for (int i = 0; i < 20; ++i)
            nested = R"({"type": "GeometryCollection", "geometries": [)" + nested + "]}";
        QTest::newRow("collections nested too deep")
            << collection(R"({"type": "Feature", "geometry": )" + nested + "}") << true << 2 << 1 << 0;
    }

    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(int, features);
        QFETCH(int, skipped);
        QFETCH(int, dropped);
        const GeoJsonSource source = GeoJsonSource::read(bytes);
        QCOMPARE(source.readable, readable);
        QCOMPARE(int(source.features.size()), features);
        QCOMPARE(source.skippedFeatures, skipped);
        QCOMPARE(source.droppedPositions, dropped);
        QCOMPARE(source.errors.empty(), readable && skipped == 0);
        for (const QString &error : source.errors) {
            if (skipped > 0)
                QVERIFY2(error.startsWith(QLatin1String("features[1]: ")), qPrintable(error));
        }
        for (const StyleFeature &feature : source.features) {
            for (const StylePoint &p : feature.geometry.points)
                QVERIFY(qAbs(p.x) <= 180 && qAbs(p.y) <= 90);
        }
    }
};

QTEST_GUILESS_MAIN(TestGeoJsonSource)
#include "tst_geojsonsource.moc"
