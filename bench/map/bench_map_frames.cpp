// SPDX-License-Identifier: MIT
// The map view drawing frames: a 390×844 window at scale 1 with 4× multisampling, OpenGL on
// Mesa's llvmpipe (run under xvfb-run; LP_NUM_THREADS=2 unless set), the basic render loop and
// no vsync. The scene is a synthetic floor of 2,000 rooms (every other one with a courtyard),
// a route (casing, line, a dashed dimmed part), 451 footsteps, 50 pins and a dot that moves
// every frame.
//  - BM_Frames/<script>: 600 frames each of a scripted pan, pinch and rotate, and of 500
//    markers moved in place every frame; the time of a frame is the interval between two
//    `frameSwapped` signals while updates run back to back. Counters p50/p95/max in ms beside
//    the same loop on an empty window (BM_EmptyWindowFrames, the peer). Target: p95 at most
//    16 ms each. The pan also counts the polygons triangulated during it (target 0); every
//    script counts the pictures of the floor drawn (the view shows a kept picture while busy).
//  - BM_TriangulateFloor: the 2,000 rooms added to a view's content (fills cut). Target 30 ms.
//  - BM_TapTest2000: one tap tested against the 2,000 rooms. Target 0.2 ms.
//  - BM_Move500Markers: 500 markers moved in place and their view points worked out (the
//    content side of a frame's marker update). Target 2 ms.
// The vector map view (the app's light style document, the same 2,000 rooms written as the
// "units" source the way the back end writes it):
//  - BM_VectorFrames/<script>: 600 frames of a pan, flat (target p95 16 ms) and at pitch 45
//    with the rooms standing up ("units-3d", target p95 33 ms), and of a six-floor stack
//    turning at pitch 55 (target p95 16 ms); counters: pictures drawn, and the most extruded
//    triangles drawn in one frame.
//  - BM_VectorUnitsFirstFrame: the "units" source rewritten (another colour each time) until
//    the next frame is on screen. Target 50 ms.
//  - BM_VectorUnitsRewrite/<path>: the main thread's time to turn the 2,000 rooms into the
//    "units" source and hand it to the view (its layers rebuilt, no frame): as feature values
//    (what the back end does) and, as the yardstick on the same run, as GeoJSON text written and
//    read again. Target: values at least twice as fast as text.
//  - BM_VectorRouteUpdate: a route of 500 points written into the "route" source the same way.
//    Target 0.2 ms.
//  - BM_VectorFeatureQuery: one point query in "units-fill" and "units-3d". Target 1 ms.
#include "bench/glframes.h"
#include "map/maplibresources.h"
#include "map/styledocument.h"
#include "platform/map/mapview.h"
#include "platform/map/mapviewcontent.h"
#include "platform/vectormap/vectorextrusionitem.h"
#include "platform/vectormap/vectormapitem.h"
#include "ui/themecolor.h"
#include "venue/store/navfeature.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace qvn::map;

namespace {

using qvn::bench::awaitFrame;
using qvn::bench::runFrames;

const MapCoordinate campus { 47.3769, 8.5417 };
constexpr double metresPerDegreeLatitude = 111132.0;
const double metresPerDegreeLongitude = 111320.0 * std::cos(campus.latitude * M_PI / 180.0);

MapCoordinate at(double eastMetres, double northMetres)
{
    return { campus.latitude + northMetres / metresPerDegreeLatitude,
        campus.longitude + eastMetres / metresPerDegreeLongitude };
}

QList<MapCoordinate> rectangle(double x, double y, double w, double h)
{
    // Six points: rooms are rarely plain boxes.
    return { at(x, y), at(x + w / 2, y - 0.2), at(x + w, y), at(x + w, y + h), at(x + w / 2, y + h + 0.2),
        at(x, y + h) };
}

/// 50 × 40 rooms of 4.5 m with 0.5 m corridors between them, centred on the campus point.
QList<MapOverlay> floorRooms()
{
    QList<MapOverlay> rooms;
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 50; ++column) {
            const double x = -125.0 + column * 5.0;
            const double y = -100.0 + row * 5.0;
            QList<QList<MapCoordinate>> rings { rectangle(x, y, 4.5, 4.5) };
            if ((row + column) % 2 == 0)
                rings.append(rectangle(x + 1.5, y + 1.5, 1.5, 1.5));
            const MapColor fill = MapColor::fromRgb(0xE8E0D0 + (row * 7 + column) % 16);
            rooms.append(MapOverlay::polygon(rings, fill, MapColor::fromRgb(0x9A8F80), 0.6));
        }
    }
    return rooms;
}

QList<MapCoordinate> routePoints()
{
    QList<MapCoordinate> points;
    for (int i = 0; i <= 60; ++i)
        points.append(at(-110.0 + i * 3.5, -90.0 + 60.0 * std::sin(i / 9.0)));
    return points;
}

QImage disc(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::white);
    painter.drawEllipse(1, 1, size - 2, size - 2);
    return image;
}

struct FloorScene
{
    std::unique_ptr<QQuickWindow> window;
    MapView *map = nullptr;
    QList<MapAnnotationId> markers;
    MapAnnotationId dot = 0;
    QList<MapCoordinate> markerHomes;
};

std::unique_ptr<FloorScene> makeWindow(bool withMap)
{
    auto scene = std::make_unique<FloorScene>();
    scene->window = std::make_unique<QQuickWindow>();
    MapView::requestMultisampling(scene->window.get());
    scene->window->resize(390, 844);
    scene->window->setColor(QColor(0xF2EFE9));
    if (withMap) {
        scene->map = new MapView(scene->window->contentItem());
        scene->map->setSize({ 390, 844 });
        MapCamera camera;
        camera.centre = campus;
        camera.zoom = 18;
        scene->map->setCamera(camera);
        scene->map->addOverlays(floorRooms(), MapOverlayLevel::AboveRoads);
        const QList<MapCoordinate> route = routePoints();
        MapOverlay dimmed = MapOverlay::polyline(route.mid(0, 20), MapColor::fromRgb(0x2A6FDB, 0.35f), 4);
        dimmed.dashPattern = { 2, 6 };
        dimmed.roundCaps = dimmed.roundJoins = true;
        MapOverlay casing = MapOverlay::polyline(route.mid(19), MapColor::fromRgb(0xFFFFFF), 10);
        casing.roundCaps = casing.roundJoins = true;
        MapOverlay line = MapOverlay::polyline(route.mid(19), MapColor::fromRgb(0x2A6FDB), 6);
        line.roundCaps = line.roundJoins = true;
        scene->map->addOverlays({ dimmed, casing, line }, MapOverlayLevel::AboveLabels);
        const QImage foot = disc(14, QColor(0x2A6FDB));
        const QImage pin = disc(54, QColor(0xD9480F));
        for (int i = 0; i < 451; ++i) {
            MapAnnotation step;
            step.coordinate
                = at(-110.0 + i * 0.45, -90.0 + 60.0 * std::sin(i * 0.45 / 31.5) + (i % 2 ? 0.3 : -0.3));
            step.image = foot;
            step.rotation = i % 90;
            step.enabled = false;
            step.zPriority = 500;
            scene->markers.append(scene->map->addAnnotation(step));
            scene->markerHomes.append(step.coordinate);
        }
        for (int i = 0; i < 50; ++i) {
            MapAnnotation p;
            p.coordinate = at(-120.0 + (i % 10) * 24.0, -95.0 + (i / 10) * 40.0);
            p.image = pin;
            p.centreOffset = { 0, -19.25 };
            p.zPriority = 500;
            scene->markers.append(scene->map->addAnnotation(p));
            scene->markerHomes.append(p.coordinate);
        }
        MapAnnotation me;
        me.coordinate = campus;
        me.image = disc(22, QColor(0x1E88E5));
        me.zPriority = 1000;
        scene->dot = scene->map->addAnnotation(me);
    }
    scene->window->show();
    return scene;
}

void BM_EmptyWindowFrames(benchmark::State &state)
{
    auto scene = makeWindow(false);
    runFrames(state, scene->window.get(), [](int) {});
}
BENCHMARK(BM_EmptyWindowFrames)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

enum Script { Pan, Pinch, Rotate, Markers };

void BM_Frames(benchmark::State &state)
{
    const auto script = Script(state.range(0));
    auto scene = makeWindow(true);
    MapView *map = scene->map;
    const MapCamera start = map->camera();
    const long long cuts = map->triangulationCount();
    runFrames(state, scene->window.get(), [&](int i) {
        MapCamera camera = start;
        switch (script) {
        case Pan:
            camera = start.movedSoThat(
                start.centre, start.focalPoint() + QPointF(150 * std::sin(i / 40.0), 2.0 * i - 600));
            break;
        case Pinch:
            camera.zoom = start.zoom + 1.5 * std::sin(i / 60.0);
            break;
        case Rotate:
            camera.bearing = i * 0.6;
            break;
        case Markers:
            for (qsizetype k = 0; k < 500; ++k) {
                const MapCoordinate home = scene->markerHomes[k];
                map->moveAnnotation(
                    scene->markers[k], { home.latitude + 0.00001 * std::sin(i / 10.0 + k), home.longitude });
            }
            break;
        }
        map->setCamera(camera);
        map->moveAnnotation(scene->dot, at(40.0 * std::cos(i / 50.0), 40.0 * std::sin(i / 50.0)));
    });
    state.counters["triangulations"] = double(map->triangulationCount() - cuts);
    state.counters["stroke_builds"] = double(map->strokeBuildCount());
    state.counters["pictures"] = double(map->pictureCount());
    state.SetLabel(script == Pan ? "pan"
            : script == Pinch    ? "pinch"
            : script == Rotate   ? "rotate"
                                 : "500 markers moved");
}
BENCHMARK(BM_Frames)->Arg(Pan)->Arg(Pinch)->Arg(Rotate)->Arg(Markers)->Iterations(600)->UseManualTime()->Unit(
    benchmark::kMillisecond);

/// The 2,000 rooms as the vector back end holds them; `tint` changes every fill.
QList<qvn::NavUnitShape> unitShapes(int tint)
{
    QList<qvn::NavUnitShape> units;
    auto ring = [](const QList<MapCoordinate> &points) {
        qvn::NavRing r;
        for (const MapCoordinate &c : points)
            r.append({ c.longitude, c.latitude });
        r.append(r.front());
        return r;
    };
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 50; ++column) {
            const double x = -125.0 + column * 5.0;
            const double y = -100.0 + row * 5.0;
            qvn::NavPolygon polygon { ring(rectangle(x, y, 4.5, 4.5)) };
            if ((row + column) % 2 == 0)
                polygon.append(ring(rectangle(x + 1.5, y + 1.5, 1.5, 1.5)));
            qvn::NavUnitShape unit;
            unit.id = QStringLiteral("r%1-%2").arg(row).arg(column);
            unit.polygons = { polygon };
            unit.fill = QColor::fromRgb(0xE8E0D0 + (row * 7 + column + tint) % 16);
            unit.stroke = QColor(0x9A8F80);
            unit.label = QStringLiteral("%1.%2").arg(row).arg(column);
            unit.typeKey = QStringLiteral("office");
            units.append(unit);
        }
    }
    return units;
}

/// The rooms as GeoJSON text with the properties the back end gives them, written as the back
/// end wrote them before it handed over values (the yardstick).
QByteArray unitsText(const QList<qvn::NavUnitShape> &units)
{
    QList<QJsonObject> features;
    features.reserve(units.size());
    for (const qvn::NavUnitShape &unit : units) {
        QJsonObject properties { { "id", unit.id }, { "fill", qvn::ThemeColor::hexString(unit.fill) },
            { "stroke", qvn::ThemeColor::hexString(unit.stroke) }, { "type_key", unit.typeKey },
            { "ghost", unit.ghost }, { "h", qvn::MapLibreSources::unitHeight(unit) }, { "b", 0 } };
        if (unit.label)
            properties.insert(QStringLiteral("label"), *unit.label);
        features.append(qvn::geoJSONPolygonFeature(unit.polygons, properties));
    }
    return qvn::geoJSONFeatureCollectionData(features);
}

struct VectorScene
{
    std::unique_ptr<QQuickWindow> window;
    qvn::vectormap::VectorMapItem *map = nullptr;
    QTemporaryDir cache;
};

std::unique_ptr<VectorScene> makeVectorScene(bool show)
{
    auto scene = std::make_unique<VectorScene>();
    scene->window = std::make_unique<QQuickWindow>();
    MapView::requestMultisampling(scene->window.get());
    scene->window->resize(390, 844);
    scene->map = new qvn::vectormap::VectorMapItem(scene->window->contentItem());
    scene->map->setSize({ 390, 844 });
    scene->map->setStyleUrl(qvn::StyleDocument::url(
        qvn::StyleDocument::Variant::light, QUrl(QStringLiteral("http://127.0.0.1:9")), scene->cache.path()));
    while (!scene->map->hasStyle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    scene->map->setSourceFeatures(QStringLiteral("units"), qvn::MapLibreSources::units(unitShapes(0)));
    MapCamera camera = scene->map->mapCamera();
    camera.centre = campus;
    camera.zoom = 18;
    scene->map->setMapCamera(camera);
    if (show)
        scene->window->show();
    return scene;
}

enum VectorScript { FlatPan, Pitch45Pan, StackRotate };

void BM_VectorFrames(benchmark::State &state)
{
    const auto script = VectorScript(state.range(0));
    auto scene = makeVectorScene(true);
    qvn::vectormap::VectorMapItem *map = scene->map;
    MapCamera start = map->mapCamera();
    if (script == Pitch45Pan) {
        start.pitch = 45;
        map->setMapCamera(start);
        map->setLayerVisible(QStringLiteral("units-fill"), false);
        map->setLayerVisible(QStringLiteral("units-3d"), true);
    }
    if (script == StackRotate) {
        // A 60 m by 40 m building of six floors, the third current, with a target room.
        qvn::MapLibreSources::FloorStack stack;
        for (const MapCoordinate &c : rectangle(-30, -20, 60, 40))
            stack.footprint.append({ c.longitude, c.latitude });
        for (int i = 0; i < 6; ++i)
            stack.slabs.append({ QString::number(i), QString::number(i), i * 4.0, i * 4.0 + 3, i == 2 });
        stack.slabColor = QColor(0x8E8E93);
        stack.glowColor = QColor(0x2A6FDB);
        qvn::NavRing room;
        for (const MapCoordinate &c : rectangle(-5, -5, 8, 6))
            room.append({ c.longitude, c.latitude });
        stack.target = { { room } };
        map->setSourceFeatures(QStringLiteral("floorstack"), qvn::MapLibreSources::floorStack(stack));
        map->setSourceFeatures(
            QStringLiteral("floorstack-foot"), qvn::MapLibreSources::floorStackFoot(stack));
        for (const char *layer : { "units-fill", "units-line", "units-3d", "units-label" })
            map->setLayerVisible(QString::fromLatin1(layer), false);
        start.pitch = 55;
        start.zoom = 17.5;
        map->setMapCamera(start);
    }
    int mostTriangles = 0;
    const auto extrusions = map->findChildren<qvn::vectormap::VectorExtrusionItem *>();
    runFrames(state, scene->window.get(), [&](int i) {
        for (const qvn::vectormap::VectorExtrusionItem *item : extrusions)
            mostTriangles = std::max(mostTriangles, item->lastTriangleCount());
        if (script == StackRotate) {
            MapCamera camera = start;
            camera.bearing = i * 0.6;
            map->setMapCamera(camera);
            return;
        }
        map->setMapCamera(start.movedSoThat(
            start.centre, start.focalPoint() + QPointF(150 * std::sin(i / 40.0), 2.0 * i - 600)));
    });
    long long pictures = 0;
    for (const MapView *view : map->findChildren<MapView *>())
        pictures += view->pictureCount();
    state.counters["pictures"] = double(pictures);
    state.counters["extruded_triangles_max"] = double(mostTriangles);
    state.SetLabel(script == FlatPan ? "flat pan"
            : script == Pitch45Pan   ? "pan at pitch 45, units-3d"
                                     : "floor stack turning at pitch 55");
}
BENCHMARK(BM_VectorFrames)
    ->Arg(FlatPan)
    ->Arg(Pitch45Pan)
    ->Arg(StackRotate)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_VectorUnitsFirstFrame(benchmark::State &state)
{
    auto scene = makeVectorScene(true);
    const QList<qvn::NavUnitShape> shapes[2] = { unitShapes(1), unitShapes(2) };
    QQuickWindow *window = scene->window.get();
    int swapped = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++swapped; });
    for (int i = 0; i < 5; ++i)
        awaitFrame(*window, swapped);
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        state.SkipWithError("not on OpenGL: run under xvfb-run with Mesa");
        return;
    }
    int i = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        scene->map->setSourceFeatures(QStringLiteral("units"), qvn::MapLibreSources::units(shapes[i++ % 2]));
        awaitFrame(*window, swapped);
        times.push_back(double(clock.nsecsElapsed()) / 1e9);
        state.SetIterationTime(times.back());
    }
    QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2] * 1e3;
    state.counters["p95_ms"] = times[std::min(times.size() - 1, std::size_t(0.95 * times.size()))] * 1e3;
}
BENCHMARK(BM_VectorUnitsFirstFrame)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

enum SourcePath { AsFeatures, AsText };

void BM_VectorUnitsRewrite(benchmark::State &state)
{
    const auto path = SourcePath(state.range(0));
    auto scene = makeVectorScene(false);
    const QList<qvn::NavUnitShape> shapes[2] = { unitShapes(1), unitShapes(2) };
    int i = 0;
    for (auto _ : state) {
        const QList<qvn::NavUnitShape> &units = shapes[i++ % 2];
        const bool written = path == AsFeatures
            ? scene->map->setSourceFeatures(QStringLiteral("units"), qvn::MapLibreSources::units(units))
            : scene->map->setSourceGeoJson(QStringLiteral("units"), unitsText(units));
        if (!written) {
            state.SkipWithError("the style has no units source");
            return;
        }
    }
    state.SetLabel(path == AsFeatures ? "feature values" : "GeoJSON text (yardstick)");
}
BENCHMARK(BM_VectorUnitsRewrite)->Arg(AsFeatures)->Arg(AsText)->Unit(benchmark::kMillisecond);

void BM_VectorRouteUpdate(benchmark::State &state)
{
    auto scene = makeVectorScene(false);
    // 500 points winding across the floor, moved a metre between the two routes.
    QList<qvn::NavLine> routes[2];
    for (int r = 0; r < 2; ++r) {
        qvn::NavLine line;
        for (int k = 0; k < 500; ++k) {
            const MapCoordinate c = at(-100 + k * 0.4 + r, 30 * std::sin(k / 25.0));
            line.append({ c.longitude, c.latitude });
        }
        routes[r] = { line };
    }
    int i = 0;
    for (auto _ : state) {
        if (!scene->map->setSourceFeatures(
                QStringLiteral("route"), qvn::MapLibreSources::route(routes[i++ % 2]))) {
            state.SkipWithError("the style has no route source");
            return;
        }
    }
}
BENCHMARK(BM_VectorRouteUpdate)->Unit(benchmark::kMicrosecond);

void BM_VectorFeatureQuery(benchmark::State &state)
{
    auto scene = makeVectorScene(false);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 390), y(0, 844);
    const QStringList layers { QStringLiteral("units-fill"), QStringLiteral("units-3d") };
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->map->visibleFeaturesAtPoint({ x(random), y(random) }, layers));
}
BENCHMARK(BM_VectorFeatureQuery)->Unit(benchmark::kMicrosecond);

void BM_TriangulateFloor(benchmark::State &state)
{
    const QList<MapOverlay> rooms = floorRooms();
    for (auto _ : state) {
        MapViewContent content;
        for (const MapOverlay &room : rooms)
            content.addOverlay(room, MapOverlayLevel::AboveRoads);
        benchmark::DoNotOptimize(content.triangulationCount());
    }
}
BENCHMARK(BM_TriangulateFloor)->Unit(benchmark::kMillisecond);

void BM_TapTest2000(benchmark::State &state)
{
    MapViewContent content;
    for (const MapOverlay &room : floorRooms())
        content.addOverlay(room, MapOverlayLevel::AboveRoads);
    MapCamera camera;
    camera.centre = campus;
    camera.zoom = 17;
    camera.viewSize = { 390, 844 };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 390), y(0, 844);
    for (auto _ : state)
        benchmark::DoNotOptimize(content.overlaysAt({ x(random), y(random) }, camera));
}
BENCHMARK(BM_TapTest2000)->Unit(benchmark::kMicrosecond);

void BM_Move500Markers(benchmark::State &state)
{
    MapViewContent content;
    QList<MapAnnotationId> ids;
    const QImage image = disc(14, Qt::blue);
    for (int i = 0; i < 500; ++i) {
        MapAnnotation a;
        a.coordinate = at(i * 0.4, 0);
        a.image = image;
        ids.append(content.addAnnotation(a));
    }
    MapCamera camera;
    camera.centre = campus;
    camera.zoom = 18;
    camera.viewSize = { 390, 844 };
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 500; ++i)
            content.moveAnnotation(ids[i], at(i * 0.4, 0.01 * frame));
        for (MapAnnotationId id : content.annotationOrder())
            benchmark::DoNotOptimize(content.annotationCentre(*content.annotation(id), camera));
    }
}
BENCHMARK(BM_Move500Markers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return qvn::bench::runGLFrameBenchmarks(argc, argv, 4);
}
