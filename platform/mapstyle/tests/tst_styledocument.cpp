// SPDX-License-Identifier: MIT
// Reading style documents: a document shaped like the app's reads whole; every kind of bad
// layer is skipped with one error naming it while its neighbours stay; zoom ranges.
#include "platform/mapstyle/styledocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn::mapstyle;

namespace {

// Sources as the app's documents declare them, and layers placed between two good ones.
QByteArray documentWith(const QByteArray &middleLayer)
{
    const QByteArray head
        = R"({"version": 8, "name": "Quorvane light", "sources": {)"
          R"("omt": {"type": "vector", "url": "https://tiles.example/planet"},)"
          R"("units": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}},)"
          R"("buildings": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}}},)"
          R"("layers": [{"id": "background", "type": "background",)"
          R"( "paint": {"background-color": "white"}},)";
    const QByteArray tail = R"(, {"id": "units-fill", "type": "fill", "source": "units", "minzoom": 15,)"
                            R"( "paint": {"fill-color": ["get", "fill"],)"
                            R"( "fill-opacity": ["interpolate", ["linear"], ["zoom"], 15, 0.4, 17, 1]}}]})";
    return head + middleLayer + tail;
}

} // namespace

class TestStyleDocument : public QObject
{
    Q_OBJECT
private slots:
    void readsTheAppsLayerKinds()
    {
        // Colours by name: the meta-object compiler misreads a number sign inside raw strings.
        const QByteArray layers = R"(
            {"id": "landcover", "type": "fill", "source": "omt", "source-layer": "landcover",
             "filter": ["match", ["get", "class"], ["grass", "wood", "farmland"], true, false],
             "paint": {"fill-color": "green", "fill-opacity": 0.7}},
            {"id": "road", "type": "line", "source": "omt", "source-layer": "transportation",
             "layout": {"line-cap": "round", "line-join": "round"},
             "paint": {"line-color": "white",
                       "line-width": ["interpolate", ["exponential", 1.5], ["zoom"], 13, 1, 16, 5, 19, 18],
                       "line-dasharray": [2, 2]}},
            {"id": "units-3d", "type": "fill-extrusion", "source": "units", "minzoom": 16,
             "layout": {"visibility": "none"},
             "paint": {"fill-extrusion-color": ["get", "fill"], "fill-extrusion-height": ["get", "h"],
                       "fill-extrusion-base": ["get", "b"], "fill-extrusion-opacity": 0.85}},
            {"id": "building-names", "type": "symbol", "source": "buildings", "minzoom": 14.4, "maxzoom": 18.5,
             "filter": ["==", ["geometry-type"], "Point"],
             "layout": {"text-field": ["step", ["zoom"], ["get", "code"], 16.8,
                                        ["coalesce", ["get", "name"], ["get", "code"]]],
                        "text-font": ["Noto Sans Bold"], "text-padding": 2, "text-allow-overlap": false,
                        "symbol-avoid-edges": true, "symbol-sort-key": ["get", "sort"]},
             "paint": {"text-color": "navy", "text-halo-width": 1.6}})";
        const StyleDocument document = StyleDocument::read(documentWith(layers));
        for (const StyleError &error : document.errors)
            qWarning() << error.toString();
        QVERIFY(document.errors.empty());
        QCOMPARE(document.version, 8);
        QCOMPARE(document.name, QStringLiteral("Quorvane light"));
        QCOMPARE(document.sources.size(), std::size_t(3));
        QStringList ids;
        for (const StyleLayer &layer : document.layers)
            ids << layer.id;
        QCOMPARE(ids,
            QStringList({ "background", "landcover", "road", "units-3d", "building-names", "units-fill" }));

        const StyleLayer *units3d = document.layer(u"units-3d");
        QVERIFY(units3d && !units3d->visible && !units3d->showsAt(18));
        QCOMPARE(units3d->type, StyleLayerType::fillExtrusion);

        // Properties evaluate for features; ones the document leaves out answer their default.
        StyleFeature room;
        room.geometry.type = StyleGeometryType::polygon;
        room.properties.insert(
            QStringLiteral("fill"), StyleValue::fromString(QStringLiteral("rgb(51, 102, 204)")));
        const StyleLayer *unitsFill = document.layer(u"units-fill");
        QVERIFY(unitsFill);
        QCOMPARE(unitsFill->paintProperty(u"fill-color").evaluate(&room, 16)->toColor().toString(),
            QStringLiteral("rgba(51,102,204,1)"));
        QCOMPARE(unitsFill->paintProperty(u"fill-opacity").evaluate(&room, 16)->toNumber(), 0.7);
        QCOMPARE(unitsFill->paintProperty(u"fill-antialias").evaluate(&room, 16)->toBool(), true);
        QVERIFY(!unitsFill->paintProperty(u"fill-outline-color").evaluate(&room, 16)); // no default
        const StyleLayer *names = document.layer(u"building-names");
        QVERIFY(names && !names->passes(room, 16));
        StyleFeature point;
        point.geometry.type = StyleGeometryType::point;
        point.properties.insert(QStringLiteral("code"), StyleValue::fromString(QStringLiteral("HG")));
        QVERIFY(names->passes(point, 16));
        QCOMPARE(names->layoutProperty(u"text-field").evaluate(&point, 17)->toString(), QStringLiteral("HG"));
        QCOMPARE(names->layoutProperty(u"text-font").evaluate(&point, 17)->toJson(),
            QJsonValue(QJsonArray { QStringLiteral("Noto Sans Bold") }));
    }

    void badLayerIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("layer");
        QTest::addColumn<QString>("named"); // the layer the error names
        QTest::addColumn<QString>("says"); // a part of the message

        QTest::newRow("not an object") << QByteArray("42") << "layers[1]"
                                       << "must be an object";
        QTest::newRow("no id") << QByteArray(R"({"type": "fill", "source": "units"})") << "layers[1]"
                               << "id:";
        QTest::newRow("duplicate id")
            << QByteArray(R"({"id": "background", "type": "background"})") << "background"
            << "same id";
        QTest::newRow("unknown type")
            << QByteArray(R"({"id": "heat", "type": "heatmap", "source": "units"})") << "heat"
            << "not a layer type";
        QTest::newRow("undeclared source")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "nowhere"})") << "x"
            << "\"nowhere\" is not declared";
        QTest::newRow("no source") << QByteArray(R"({"id": "x", "type": "line"})") << "x"
                                   << "needs a source";
        QTest::newRow("minzoom as text")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "minzoom": "14"})") << "x"
            << "minzoom";
        QTest::newRow("maxzoom beyond 24")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "maxzoom": 30})") << "x"
            << "maxzoom";
        QTest::newRow("unknown operator in filter")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "filter": ["all", true]})") << "x"
            << "filter: [0]: Unknown expression \"all\"";
        QTest::newRow("filter of wrong type")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "filter": "yes"})") << "x"
            << "filter: Expected boolean but found string instead.";
        QTest::newRow("paint of wrong type") << QByteArray(
            R"({"id": "x", "type": "line", "source": "units", "paint": {"line-width": "wide"}})")
                                             << "x"
                                             << "paint.line-width: Expected number";
        QTest::newRow("bad colour") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "paint": {"fill-color": "sky blue"}})")
                                    << "x"
                                    << "paint.fill-color: Could not parse color";
        QTest::newRow("unknown property")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "paint": {"line-width": 2}})")
            << "x"
            << "paint.line-width: not a paint property of a fill layer";
        QTest::newRow("layout property in paint")
            << QByteArray(R"({"id": "x", "type": "line", "source": "units", "paint": {"line-cap": "round"}})")
            << "x"
            << "paint.line-cap";
        QTest::newRow("bad enumeration") << QByteArray(
            R"({"id": "x", "type": "line", "source": "units", "layout": {"line-cap": "pointy"}})")
                                         << "x"
                                         << "layout.line-cap: Expected one of";
        QTest::newRow("paint not an object")
            << QByteArray(R"({"id": "x", "type": "fill", "source": "units", "paint": [1]})") << "x"
            << "paint: expected";
        QTest::newRow("legacy function") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "paint": {"fill-opacity": {"stops": [[1, 1]]}}})")
                                         << "x"
                                         << "Property functions";
        QTest::newRow("wrong type inside match") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "paint": {"fill-opacity": ["match", ["get", "k"], "a", 1, "b"]}})")
                                                 << "x"
                                                 << "paint.fill-opacity: [4]: Expected number";
        QTest::newRow("visibility by expression") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "layout": {"visibility": ["get", "v"]}})")
                                                  << "x"
                                                  << "layout.visibility";
        QByteArray deep = "0.5";
        for (int i = 0; i < 60; ++i)
            deep = R"(["coalesce", )" + deep + "]";
        QTest::newRow("deep nesting") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "paint": {"fill-opacity": )" + deep + "}}")
                                      << "x"
                                      << "nested deeper";
        QByteArray huge = R"(["match", ["get", "k"], [)";
        for (int i = 0; i < 5000; ++i)
            huge += (i ? "," : "") + QByteArray::number(i);
        huge += "], 1, 0]";
        QTest::newRow("huge array") << QByteArray(
            R"({"id": "x", "type": "fill", "source": "units", "paint": {"fill-opacity": )" + huge + "}}")
                                    << "x"
                                    << "longer than";
    }

    void badLayerIsSkipped()
    {
        QFETCH(QByteArray, layer);
        QFETCH(QString, named);
        QFETCH(QString, says);
        const StyleDocument document = StyleDocument::read(documentWith(layer));
        QCOMPARE(document.errors.size(), std::size_t(1));
        const StyleError &error = document.errors.front();
        QCOMPARE(error.layer, named);
        QVERIFY2(error.message.contains(says), qPrintable(error.toString()));
        QVERIFY(error.toString().startsWith(QStringLiteral("layer \"%1\": ").arg(named)));
        // The neighbours stay, the bad layer is gone.
        QCOMPARE(document.layers.size(), std::size_t(2));
        QCOMPARE(document.layers.front().id, QStringLiteral("background"));
        QCOMPARE(document.layers.back().id, QStringLiteral("units-fill"));
    }

    void badDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 8,") << "Not JSON";
        QTest::newRow("array") << QByteArray("[]") << "must be a JSON object";
        QTest::newRow("empty") << QByteArray() << "Not JSON";
        QTest::newRow("layers not an array")
            << QByteArray(R"({"version": 8, "sources": {}, "layers": {}})") << "layers: expected an array";
    }

    void badDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        const StyleDocument document = StyleDocument::read(bytes);
        QVERIFY(document.layers.empty());
        QVERIFY(!document.errors.empty());
        QVERIFY2(
            document.errors.back().message.contains(says), qPrintable(document.errors.back().toString()));
    }

    void zoomRange_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("shows");
        QTest::newRow("below minzoom") << 14.39 << false;
        QTest::newRow("at minzoom") << 14.4 << true;
        QTest::newRow("inside") << 16.0 << true;
        QTest::newRow("just below maxzoom") << 17.89 << true;
        QTest::newRow("at maxzoom") << 17.9 << false;
    }

    void zoomRange()
    {
        QFETCH(double, zoom);
        QFETCH(bool, shows);
        const StyleDocument document = StyleDocument::read(documentWith(
            R"({"id": "buildings-fill", "type": "fill", "source": "buildings", "minzoom": 14.4, "maxzoom": 17.9})"));
        const StyleLayer *layer = document.layer(u"buildings-fill");
        QVERIFY(layer);
        QCOMPARE(layer->showsAt(zoom), shows);
    }

    void tooManyLayers()
    {
        QJsonArray layers;
        for (int i = 0; i < 5000; ++i)
            layers.append(QJsonObject { { "id", QStringLiteral("l%1").arg(i) }, { "type", "background" } });
        const QJsonObject json { { "version", 8 }, { "sources", QJsonObject {} }, { "layers", layers } };
        const StyleDocument document = StyleDocument::fromJson(json);
        QCOMPARE(document.layers.size(), std::size_t(4096));
        QCOMPARE(document.errors.size(), std::size_t(1));
        QCOMPARE(document.errors.front().layer, QStringLiteral("layers[4096]"));
    }

    /// Layers added to a read document: read by the same rules, placed below the named layer or
    /// on top; a refused one changes nothing and says why.
    void insertedLayers_data()
    {
        QTest::addColumn<QByteArray>("layer");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("order"); // layer ids after, or the refused layer's error
        QTest::newRow("below a layer")
            << QByteArray(R"({"id": "walk", "type": "line", "source": "walk"})") << "units-fill"
            << "background walk units-fill";
        QTest::newRow("no such layer: on top")
            << QByteArray(R"({"id": "walk", "type": "line", "source": "walk"})") << "nope"
            << "background units-fill walk";
        QTest::newRow("circle with a filter on top")
            << QByteArray(R"({"id": "cps", "type": "circle", "source": "walk",)"
                          R"( "filter": ["==", ["get", "state"], "next"], "paint": {"circle-radius": 13}})")
            << ""
            << "background units-fill cps";
        QTest::newRow("undeclared source")
            << QByteArray(R"({"id": "walk", "type": "line", "source": "nowhere"})") << ""
            << "walk: source: \"nowhere\" is not declared.";
        QTest::newRow("id taken") << QByteArray(R"({"id": "units-fill", "type": "line", "source": "walk"})")
                                  << ""
                                  << "units-fill: id: the same id as an earlier layer.";
        QTest::newRow("property of another kind")
            << QByteArray(R"({"id": "walk", "type": "circle", "source": "walk", "paint": {"line-width": 2}})")
            << ""
            << "walk: paint.line-width: not a paint property of a circle layer.";
    }
    void insertedLayers()
    {
        QFETCH(QByteArray, layer);
        QFETCH(QString, before);
        QFETCH(QString, order);
        StyleDocument document = StyleDocument::read(documentWith(QByteArray()).replace(",, {", ", {"));
        QCOMPARE(document.layers.size(), std::size_t(2));
        QVERIFY(document.addGeoJsonSource("walk"));
        QVERIFY(!document.addGeoJsonSource("walk"));
        QCOMPARE(document.source(u"walk")->type, QStringLiteral("geojson"));
        StyleError error;
        const bool added = document.insertLayer(QJsonDocument::fromJson(layer).object(), before, &error);
        QStringList ids;
        for (const StyleLayer &l : document.layers)
            ids << l.id;
        QCOMPARE(added ? ids.join(' ') : error.layer + ": " + error.message, order);
        QCOMPARE(ids.size(), added ? 3 : 2);
    }
};

QTEST_GUILESS_MAIN(TestStyleDocument)
#include "tst_styledocument.moc"
