// SPDX-License-Identifier: MIT
// Map engine benchmarks (targets from the map's performance budget):
//  - BM_UnitsSourceRoundTrip: a floor of 2,000 rooms (synthetic: the large campus's floors hold
//    about 45) built into the vector map's "units" GeoJSON source with the feature properties
//    the style reads, written straight from the rooms' values, and read back by the style
//    engine's GeoJSON source reader.
//    Target: at most 30 ms.
//  - BM_UnitsSourceParseOnly: the QJsonDocument read alone, the yardstick for
//  - BM_UnitsSourceEngineRead: the style engine's reader alone, which must stay within 1.5
//    times of the yardstick.
//  - BM_LabelPoints: label points of 50 buildings of 200 vertices each. Target: at most 50 ms.
//  - BM_PrincipalBearing: the bearing of a 1,000-point ring. Target: at most 5 ms.
//  - BM_StyleDocument: one style document built and serialised. Target: at most 10 ms.
//  - BM_CachedMarker: a pin image served from its cache. Target: at most 1 µs.
//  - BM_EqualMeWrites: 10,000 writes of an unchanged own position. Target: at most 1 ms.
#include "map/mapgeometry.h"
#include "map/mappalette.h"
#include "map/mapscene.h"
#include "map/markerart.h"
#include "map/styledocument.h"
#include "platform/mapstyle/geojsonsource.h"
#include "ui/themecolor.h"
#include "venue/store/geojsonwriter.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace qvn;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// The "units" source of a floor of `rooms` rooms, written straight from the rooms' values.
QByteArray unitsSource(int rooms)
{
    static const char *kinds[]
        = { "lecture", "seminar", "office", "lab", "wc", "corridor", "stairs", "food" };
    GeoJSONWriter writer;
    for (int i = 0; i < rooms; ++i) {
        const double x = 7.44 + (i % 50) * 1e-4, y = 46.95 + (i / 50) * 1e-4;
        const NavRing outer { { x, y }, { x + 9e-5, y }, { x + 9e-5, y + 9e-5 }, { x, y + 9e-5 }, { x, y } };
        const QString kind = QLatin1String(kinds[i % 8]);
        writer.beginPolygonFeature({ NavPolygon { outer } });
        writer.textProperty("id", QStringLiteral("QHV.BM.E.%1").arg(i));
        writer.textProperty("type_key", kind);
        writer.textProperty("fill", ThemeColor::hexString(MapPalette::unitFill(kind, false, false)));
        writer.textProperty("stroke", u"#C9CDD2");
        writer.numberProperty("h", 3.2);
        writer.numberProperty("b", 0.0);
        writer.boolProperty("ghost", false);
        writer.numberProperty("area", 72.5);
        writer.textProperty("level_id", u"QHV.BM.E");
        if (i % 3 == 0)
            writer.textProperty("label", QStringLiteral("BM E.%1").arg(i));
        writer.endFeature();
    }
    return writer.finish();
}

void BM_UnitsSourceRoundTrip(benchmark::State &state)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = unitsSource(2000);
        const mapstyle::GeoJsonSource back = mapstyle::GeoJsonSource::read(data);
        bytes = data.size();
        benchmark::DoNotOptimize(back.features.size());
    }
    state.counters["KB"] = double(bytes) / 1024;
}
BENCHMARK(BM_UnitsSourceRoundTrip)->Unit(benchmark::kMillisecond);

void BM_UnitsSourceParseOnly(benchmark::State &state)
{
    const QByteArray data = unitsSource(2000);
    for (auto _ : state) {
        const QJsonDocument back = QJsonDocument::fromJson(data);
        benchmark::DoNotOptimize(back.isObject());
    }
}
BENCHMARK(BM_UnitsSourceParseOnly)->Unit(benchmark::kMillisecond);

void BM_UnitsSourceEngineRead(benchmark::State &state)
{
    const QByteArray data = unitsSource(2000);
    for (auto _ : state) {
        const mapstyle::GeoJsonSource back = mapstyle::GeoJsonSource::read(data);
        if (back.features.size() != 2000) {
            state.SkipWithError("the engine did not read every room");
            return;
        }
        benchmark::DoNotOptimize(back.features.data());
    }
}
BENCHMARK(BM_UnitsSourceEngineRead)->Unit(benchmark::kMillisecond);

NavRing starRing(int points, NavLonLat centre, int seed)
{
    NavRing ring;
    for (int i = 0; i < points; ++i) {
        const double a = 360.0 * i / points;
        const double r = 20 + 15 * std::sin(a * kDeg * 7 + seed) + 5 * std::cos(a * kDeg * 3);
        ring.append({ centre.lon + r * std::cos(a * kDeg) / (111320 * std::cos(centre.lat * kDeg)),
            centre.lat + r * std::sin(a * kDeg) / 111132 });
    }
    ring.append(ring.first());
    return ring;
}

void BM_LabelPoints(benchmark::State &state)
{
    QList<QList<NavPolygon>> buildings;
    for (int b = 0; b < 50; ++b)
        buildings.append({ NavPolygon { starRing(199, { 7.44 + b * 1e-3, 46.95 }, b) } });
    for (auto _ : state) {
        for (const auto &polygons : buildings)
            benchmark::DoNotOptimize(MapGeometry::largestPolygonLabelPoint(polygons, {}));
    }
}
BENCHMARK(BM_LabelPoints)->Unit(benchmark::kMillisecond);

void BM_PrincipalBearing(benchmark::State &state)
{
    const NavRing ring = starRing(999, { 7.44, 46.95 }, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(MapGeometry::principalBearing(ring));
}
BENCHMARK(BM_PrincipalBearing)->Unit(benchmark::kMillisecond);

void BM_StyleDocument(benchmark::State &state)
{
    const QUrl tiles(QStringLiteral("https://tiles.example"));
    for (auto _ : state)
        benchmark::DoNotOptimize(StyleDocument::json(StyleDocument::Variant::parchment, tiles).size());
}
BENCHMARK(BM_StyleDocument)->Unit(benchmark::kMillisecond);

void BM_CachedMarker(benchmark::State &state)
{
    const QString symbol = QStringLiteral("fork.knife");
    (void)MarkerArt::pinMarkerImage(symbol, false, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(&MarkerArt::pinMarkerImage(symbol, false, false, false));
}
BENCHMARK(BM_CachedMarker)->Unit(benchmark::kNanosecond);

void BM_EqualMeWrites(benchmark::State &state)
{
    MapScene scene(NavLonLat { 7.44, 46.95 });
    const NavMe me { { 7.44, 46.95 }, 90.0, 4, QStringLiteral("QHV.HG.1"), 800000000, false };
    scene.updateMe(me);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            scene.updateMe(me);
    }
}
BENCHMARK(BM_EqualMeWrites)->Unit(benchmark::kMillisecond);

} // namespace
