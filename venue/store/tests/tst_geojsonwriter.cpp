// SPDX-License-Identifier: MIT
#include "venue/store/geojsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <variant>

using namespace qvn;

namespace {

using Geometry = std::variant<QList<NavPolygon>, NavLonLat, QList<NavLonLat>>;
using Properties = QList<std::pair<QString, QJsonValue>>;

// One test input, described once and fed to both writers. The variant's alternative decides the
// geometry type, and the properties keep the order in which the row lists them.
struct Feature
{
    Geometry geometry;
    Properties properties;
};

// The reference path: each feature is built as a QJsonObject and written by Qt. Its parsed result
// is what `viaWriter` has to match.
QByteArray viaObjects(const QList<Feature> &features)
{
    QList<QJsonObject> objects;
    for (const Feature &f : features) {
        QJsonObject properties;
        for (const auto &[key, value] : f.properties)
            properties.insert(key, value);
        if (const auto *polygons = std::get_if<QList<NavPolygon>>(&f.geometry))
            objects.append(geoJSONPolygonFeature(*polygons, properties));
        else if (const auto *point = std::get_if<NavLonLat>(&f.geometry))
            objects.append(geoJSONPointFeature(*point, properties));
        else
            objects.append(geoJSONLineFeature(std::get<QList<NavLonLat>>(f.geometry), properties));
    }
    return geoJSONFeatureCollectionData(objects);
}

// The same features streamed: begin a feature, add its properties, end it, and call finish() once
// after the last.
QByteArray viaWriter(const QList<Feature> &features)
{
    GeoJSONWriter writer;
    for (const Feature &f : features) {
        if (const auto *polygons = std::get_if<QList<NavPolygon>>(&f.geometry))
            writer.beginPolygonFeature(*polygons);
        else if (const auto *point = std::get_if<NavLonLat>(&f.geometry))
            writer.beginPointFeature(*point);
        else
            writer.beginLineFeature(std::get<QList<NavLonLat>>(f.geometry));
        for (const auto &[key, value] : f.properties) {
            const QByteArray name = key.toLatin1();
            // Whatever is neither text nor bool goes out as a number, so a row must not hold null,
            // arrays or objects.
            if (value.isString())
                writer.textProperty(name.toStdString(), value.toString());
            else if (value.isBool())
                writer.boolProperty(name.toStdString(), value.toBool());
            else
                writer.numberProperty(name.toStdString(), value.toDouble());
        }
        writer.endFeature();
    }
    return writer.finish();
}

} // namespace

class TestGeoJSONWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameValuesAsObjects_data()
    {
        const NavRing outer { { 7.44, 46.95 }, { 7.4409, 46.95 }, { 7.4409, 46.9509 }, { 7.44, 46.95 } };
        const NavRing hole { { 7.4402, 46.9502 }, { 7.4403, 46.9502 }, { 7.4403, 46.9503 },
            { 7.4402, 46.9502 } };
        const NavPolygon withHole { outer, hole };
        QTest::addColumn<QList<Feature>>("features");
        QTest::newRow("none") << QList<Feature> {};
        QTest::newRow("room with a hole, non-ASCII texts") << QList<Feature> { { QList<NavPolygon> {
                                                                                     withHole },
            { { "id", QStringLiteral("QHV.HG.E.1") }, { "label", QStringLiteral("Hörsaal Ä — 講堂 🎓") },
                { "h", 3.2 }, { "b", 0.0 }, { "ghost", false }, { "seats", 120 } } } };
        // The first feature has no properties at all. The second has no polygons, which the
        // reference path writes as a MultiPolygon with empty coordinates.
        QTest::newRow("multi-polygon and no polygons")
            << QList<Feature> { { QList<NavPolygon> { withHole, NavPolygon { outer } }, {} },
                   { QList<NavPolygon> {}, { { "open", true } } } };
        // JSON has no NaN or infinity, and Qt writes null for them, so the writer's text must
        // parse to the same. The finite numbers probe the edges: 5e-324 is the smallest positive
        // double, and -0.0 carries a sign.
        QTest::newRow("non-finite coordinates and numbers")
            << QList<Feature> { { QList<NavPolygon> { NavPolygon { { { qQNaN(), 46.95 }, { 7.44, qInf() },
                                      { -qInf(), 1e308 }, { 7.44, 46.95 } } } },
                   { { "area", qQNaN() }, { "h", -qInf() }, { "tiny", 5e-324 }, { "big", 1e21 },
                       { "neg", -0.0 } } } };
        // The control character \x01 has no short escape in JSON. In "lone" the x stands between a
        // high and a low surrogate, so neither half has its partner.
        QTest::newRow("point and line, escapes, broken UTF-16") << QList<Feature> {
            { NavLonLat { 0.1234567, 46.9876543 },
                { { "name", QStringLiteral("say \"hi\"\\ /\n\t\x01") },
                    { "lone", QString(QChar(0xD800)) + QLatin1Char('x') + QChar(0xDC00) } } },
            { QList<NavLonLat> { { 0, 0 }, { 1, 1 }, { qQNaN(), 2 } },
                { { "kind", QStringLiteral("stairs") } } }
        };
    }

    void sameValuesAsObjects()
    {
        QFETCH(QList<Feature>, features);
        QJsonParseError error {};
        const QJsonDocument written = QJsonDocument::fromJson(viaWriter(features), &error);
        // Must come before the comparison: two unreadable texts would both parse to a null
        // document and count as equal.
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Parsed documents are compared, not bytes, so the order of keys and the spelling of
        // numbers may differ while the values may not.
        QCOMPARE(written, QJsonDocument::fromJson(viaObjects(features)));
    }

    // Checks the writer against the reader of the floor files instead of against Qt's writer,
    // using the keys "id" and "seats" that the reader looks up in the properties.
    void readsBackAsFeatures()
    {
        const NavPolygon square { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 0 } } };
        GeoJSONWriter writer;
        writer.beginPolygonFeature({ square });
        writer.textProperty("id", u"A");
        writer.numberProperty("seats", 12);
        writer.endFeature();
        const QList<NavFeature> features = NavFeature::parseCollection(writer.finish());
        QCOMPARE(features.size(), 1);
        QCOMPARE(features[0].id, QStringLiteral("A"));
        QCOMPARE(features[0].seats, std::optional<qint64>(12));
        QCOMPARE(features[0].polygons, QList<NavPolygon> { square });
        // finish() was already called above, so this second call must give an empty collection:
        // the writer starts afresh and keeps nothing of the first feature.
        QCOMPARE(writer.finish(), QByteArray(R"({"features":[],"type":"FeatureCollection"})"));
    }
};

QTEST_APPLESS_MAIN(TestGeoJSONWriter)
#include "tst_geojsonwriter.moc"
