// SPDX-License-Identifier: MIT
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorflatlayer.h"
#include "platform/vectormap/vectorsources.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

// Takes styled layers through the same steps in each test: a one-layer style is parsed into a
// document, the sources are reset from it and then fed with a base map or GeoJSON, and the
// features they hand back for that layer become overlays at zoom 17. The checks read counts,
// widths, rings and colours off those overlays. The line and fill tests share a small style
// wrapper and three base map features; the colour test writes its own style and features.
mapstyle::StyleDocument document(const QByteArray &layer)
{
    return mapstyle::StyleDocument::read(
        "{\"version\": 8, \"sources\": {\"omt\": {\"type\": \"vector\", \"url\": \"x\"}}, \"layers\": ["
        + layer + "]}");
}

map::BaseMap roads()
{
    // Base map points are given latitude first (47.37, 8.54), the reverse of the GeoJSON in the
    // colour test.
    map::BaseMapFeature road { QStringLiteral("transportation"), QStringLiteral("secondary"),
        QStringLiteral("Hauptstrasse"), map::BaseMapFeature::Geometry::Line,
        { { { 47.37, 8.54 }, { 47.371, 8.541 } } } };
    // Same tile layer as the road but another class, so only the filter can keep it out: let
    // through, it would make the plain row give two overlays instead of one.
    map::BaseMapFeature path = road;
    path.featureClass = QStringLiteral("path");
    // The ring repeats its first point at the end: four points for a triangle, which the fill test
    // expects back as three.
    map::BaseMapFeature lake { QStringLiteral("water"), QStringLiteral("lake"), {},
        map::BaseMapFeature::Geometry::Polygon,
        { { { 47.37, 8.54 }, { 47.37, 8.55 }, { 47.38, 8.55 }, { 47.37, 8.54 } } } };
    return { { road, path, lake }, 0 };
}

} // namespace

class TestVectorFlatLayer : public QObject
{
    Q_OBJECT

private slots:
    /// Lines take width, opacity, dashes in line widths and round ends from the style; a blur
    /// becomes passes of growing width whose alphas add up to the line's. The base map feeds a
    /// layer by its tile layer, and the filter picks by class.
    void linesFollowTheirPaint_data()
    {
        QTest::addColumn<QByteArray>("paint");
        QTest::addColumn<int>("passes");
        QTest::addColumn<double>("widestWidth");
        // A row with -1 here skips the dash check.
        QTest::addColumn<double>("firstDash");
        QTest::newRow("plain") << QByteArray("{\"line-color\": \"#FF0000\", \"line-width\": 4}") << 1 << 4.0
                               << -1.0;
        // Dashes count in line widths: 0.5 × 4 = 2 for the first one.
        QTest::newRow("dashed in widths")
            << QByteArray("{\"line-color\": \"#FF0000\", \"line-width\": 4, \"line-dasharray\": [0.5, 2]}")
            << 1 << 4.0 << 2.0;
        // The widest pass is the width plus the blur, 10 + 8 = 18, and must come last in the list.
        QTest::newRow("blurred") << QByteArray(
            "{\"line-color\": \"#FF0000\", \"line-width\": 10, \"line-blur\": 8, \"line-opacity\": 0.35}")
                                 << 4 << 18.0 << -1.0;
    }
    void linesFollowTheirPaint()
    {
        QFETCH(QByteArray, paint);
        QFETCH(int, passes);
        QFETCH(double, widestWidth);
        QFETCH(double, firstDash);
        const mapstyle::StyleDocument doc
            = document("{\"id\": \"road\", \"type\": \"line\", \"source\": \"omt\", \"source-layer\": "
                       "\"transportation\", "
                       "\"filter\": [\"==\", [\"get\", \"class\"], \"secondary\"], \"layout\": "
                       "{\"line-cap\": \"round\"}, \"paint\":"
                + paint + "}");
        QVERIFY(doc.errors.empty());
        VectorSources sources;
        sources.reset(doc);
        sources.setBaseMap(roads());
        const QList<map::MapOverlay> overlays
            = VectorFlatLayer::overlays(doc.layers.front(), sources.features(doc.layers.front()), 17, 5);
        // The count comes first because a failed QCOMPARE leaves the method, and front() or back()
        // of an empty list is undefined.
        QCOMPARE(overlays.size(), passes);
        QCOMPARE(overlays.back().lineWidth, widestWidth);
        QVERIFY(overlays.front().roundCaps);
        QCOMPARE(overlays.front().order, 5.0);
        QCOMPARE(overlays.front().kind, map::MapOverlay::Kind::Polyline);
        if (firstDash > 0)
            QCOMPARE(overlays.front().dashPattern.front(), firstDash);
        // The passes' alphas add up to the line's own.
        double through = 1;
        // Passes lie over one another, so the shares they let through multiply: two passes of
        // alpha 0.5 let 0.25 through and cover 0.75, not 1.
        for (const map::MapOverlay &o : overlays)
            through *= 1 - o.stroke.alpha;
        // The expected alpha is picked by searching the row's text, so a new row with another
        // opacity needs its own case here.
        const double alpha = paint.contains("0.35") ? 0.35 : 1.0;
        QCOMPARE_LE(std::abs((1 - through) - alpha), 1e-5);
    }

    /// A fill draws polygons without their closing point and with the outline colour set.
    void fillsDrawPolygons()
    {
        const mapstyle::StyleDocument doc = document(
            "{\"id\": \"water\", \"type\": \"fill\", \"source\": \"omt\", \"source-layer\": \"water\", "
            "\"paint\": {\"fill-color\": \"#0000FF\", \"fill-opacity\": 0.5, \"fill-outline-color\": "
            "\"#000000\"}}");
        VectorSources sources;
        sources.reset(doc);
        sources.setBaseMap(roads());
        const QList<map::MapOverlay> overlays
            = VectorFlatLayer::overlays(doc.layers.front(), sources.features(doc.layers.front()), 17, 0);
        QCOMPARE(overlays.size(), 1);
        QCOMPARE(overlays.front().rings.front().size(), 3);
        QCOMPARE(overlays.front().fill, map::MapColor::fromRgb(0x0000FF, 0.5f));
        // The outline has no opacity of its own in this style and is expected to take the fill's
        // 0.5.
        QCOMPARE(overlays.front().stroke, map::MapColor::fromRgb(0x000000, 0.5f));
    }

    /// A colour read from a feature's text is worked out once per text and still belongs to its
    /// own feature; a text that is no colour takes the default.
    void coloursFromFeatureTexts()
    {
        const mapstyle::StyleDocument doc = mapstyle::StyleDocument::read(R"({"version": 8,
            "sources": {"units": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}}},
            "layers": [{"id": "u", "type": "fill", "source": "units", "paint": {"fill-color": ["get", "fill"]}}]})");
        VectorSources sources;
        sources.reset(doc);
        QByteArray json = R"({"type": "FeatureCollection", "features": [)";
        // Red and green each come back after other texts, so a colour kept per text but handed out
        // in order of first appearance would land on the wrong feature.
        const QStringList fills { "#FF0000", "#00FF00", "#FF0000", "nonsense", "#0000FF", "#00FF00" };
        // The comma goes before each feature but the first, which keeps the array valid JSON.
        for (qsizetype i = 0; i < fills.size(); ++i)
            json += QStringLiteral(
                R"(%1{"type": "Feature", "properties": {"fill": "%2"}, "geometry": {"type": )"
                R"("Polygon", "coordinates": [[[8.54, 47.37], [8.55, 47.37], [8.55, 47.38], [8.54, 47.37]]]}})")
                        .arg(i ? "," : "", fills[i])
                        .toUtf8();
        // QVERIFY also runs the load itself; the features replace the empty collection the style
        // declares.
        QVERIFY(sources.setGeoJson(QStringLiteral("units"), json + "]}"));
        const QList<map::MapOverlay> overlays
            = VectorFlatLayer::overlays(doc.layers.front(), sources.features(doc.layers.front()), 17, 0);
        QCOMPARE(overlays.size(), fills.size());
        // In feature order; the fourth is black because "nonsense" is no colour, and its polygon
        // is still drawn.
        const QList<quint32> want { 0xFF0000, 0x00FF00, 0xFF0000, 0x000000, 0x0000FF, 0x00FF00 };
        for (qsizetype i = 0; i < want.size(); ++i)
            QCOMPARE(overlays[i].fill, map::MapColor::fromRgb(want[i]));
    }
};

QTEST_GUILESS_MAIN(TestVectorFlatLayer)
#include "tst_vectorflatlayer.moc"
