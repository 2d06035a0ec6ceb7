// SPDX-License-Identifier: MIT
// Extruded blocks projected for a camera: a block wholly outside the view gives no triangles, one
// reaching into it keeps all its visible faces.
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorextrusions.h"
#include "platform/vectormap/vectorsources.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

const map::MapCoordinate campus { 47.3769, 8.5417 };

/// A 20 m square block `east` metres east of the campus point, as a GeoJSON feature.
QByteArray block(double east)
{
    const double dLon = 1.0 / (111320.0 * std::cos(campus.latitude * M_PI / 180.0));
    const double dLat = 1.0 / 111132.0;
    const double w = campus.longitude + (east - 10) * dLon, e = campus.longitude + (east + 10) * dLon;
    const double s = campus.latitude - 10 * dLat, n = campus.latitude + 10 * dLat;
    return QStringLiteral("{\"type\": \"Feature\", \"properties\": {}, \"geometry\": {\"type\": \"Polygon\", "
                          "\"coordinates\": [[[%1, %3], [%2, %3], [%2, %4], [%1, %4], [%1, %3]]]}}")
        .arg(w, 0, 'f', 9)
        .arg(e, 0, 'f', 9)
        .arg(s, 0, 'f', 9)
        .arg(n, 0, 'f', 9)
        .toUtf8();
}

/// Indices `project` gives for the blocks at `easts`, seen at pitch 45 from the campus point.
std::size_t projectedIndices(const QList<double> &easts)
{
    const mapstyle::StyleDocument doc = mapstyle::StyleDocument::read(
        "{\"version\": 8, \"sources\": {\"rooms\": {\"type\": \"geojson\", \"data\": {\"type\": "
        "\"FeatureCollection\", \"features\": []}}}, \"layers\": [{\"id\": \"rooms-3d\", \"type\": "
        "\"fill-extrusion\", \"source\": \"rooms\", \"paint\": {\"fill-extrusion-color\": \"#808080\", "
        "\"fill-extrusion-height\": 3}}]}");
    if (!doc.errors.empty())
        return 0;
    VectorSources sources;
    sources.reset(doc);
    QByteArray features;
    for (double east : easts)
        features += (features.isEmpty() ? "" : ", ") + block(east);
    sources.setGeoJson(
        QStringLiteral("rooms"), "{\"type\": \"FeatureCollection\", \"features\": [" + features + "]}");
    VectorExtrusions extrusions;
    extrusions.build(doc.layers.front(), sources.features(doc.layers.front()), 18);
    map::MapCamera camera;
    camera.centre = campus;
    camera.zoom = 18;
    camera.pitch = 45;
    camera.viewSize = { 390, 844 };
    map::ColoredMesh mesh;
    extrusions.project(camera, mesh);
    return mesh.indices.size();
}

} // namespace

class TestVectorExtrusions : public QObject
{
    Q_OBJECT

private slots:
    void blocksOutsideTheViewAreLeftOut()
    {
        const std::size_t near = projectedIndices({ 0 });
        QCOMPARE(near, std::size_t(12)); // its top and the one wall that faces the eye, two triangles each
        QCOMPARE(projectedIndices({ 0, 1000 }), near); // a kilometre east: beyond the right edge
        QCOMPARE(projectedIndices({ 1000 }), std::size_t(0));
        // A block across the right edge (the view is about 160 m wide) keeps its faces.
        QCOMPARE(projectedIndices({ 0, 80 }), near + 18); // its top, south and west walls
    }
};

QTEST_GUILESS_MAIN(TestVectorExtrusions)
#include "tst_vectorextrusions.moc"
