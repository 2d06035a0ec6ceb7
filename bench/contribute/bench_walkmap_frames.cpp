// SPDX-License-Identifier: MIT
// The walk map drawing frames: a 390×844 window at scale 1 with 4× multisampling, OpenGL on
// Mesa's llvmpipe (run under xvfb-run; LP_NUM_THREADS=2 unless set), the basic render loop and
// no vsync. The walk map item as the screens show it (the app's light style, the walk's sources
// and layers, the walker and the ring still, as under Reduce Motion) over a floor of 300 rooms,
// with a 2000-point, 50-stop walk mid-way.
//  - BM_WalkMapFrames: 600 frames of a scripted pan; the time of a frame is the interval between
//    two `frameSwapped` signals while updates run back to back. Counters p50/p95/max in ms.
//    Target: p95 at most 16 ms. Each frame sets the camera at once, which ends a camera change:
//    so every frame also places the labels again, which a finger's pan does only once, when it
//    lets go (a harder case than the user's).
#include "bench/glframes.h"
#include "contribute/records/contributemission.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/walkmapcontent.h"
#include "contribute/walk/walkprogress.h"
#include "platform/map/mapview.h"
#include "platform/vectormap/vectormapitem.h"
#include "ui/systemprefs.h"

#include <QQuickWindow>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace qvn;

namespace {

constexpr double kLon = 8.5417;
constexpr double kLat = 47.3769;

NavLonLat at(double east, double north)
{
    return { kLon + east / (std::cos(kLat * M_PI / 180) * 111320), kLat + north / 110574 };
}

/// 20 × 15 rooms of 5.5 m with 0.5 m between them, centred on the walk's start.
QList<NavUnitShape> rooms()
{
    QList<NavUnitShape> units;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 20; ++column) {
            const double x = -60.0 + column * 6.0;
            const double y = -45.0 + row * 6.0;
            NavUnitShape u;
            u.id = QStringLiteral("r%1-%2").arg(row).arg(column);
            u.typeKey = (row + column) % 7 == 0 ? QStringLiteral("corridor") : QStringLiteral("room");
            u.label = QStringLiteral("HG E %1").arg(row * 20 + column);
            u.fill = QColor(0xE8, 0xE0, 0xD0 + (row * 7 + column) % 16);
            u.stroke = QColor(201, 205, 209);
            u.polygons = { NavPolygon {
                { at(x, y), at(x + 5.5, y), at(x + 5.5, y + 5.5), at(x, y + 5.5), at(x, y) } } };
            units.append(u);
        }
    }
    return units;
}

/// A walk of 2000 route points winding north over the floor, a stop every 40 points.
ContributeMission longWalk()
{
    ContributeMission mission;
    mission.id = QStringLiteral("bench");
    mission.levelId = QStringLiteral("QHV.HG.E");
    mission.originLon = kLon;
    mission.originLat = kLat;
    std::vector<RoutePoint> route;
    for (int i = 0; i < 2000; ++i)
        route.push_back({ 30 * std::sin(i / 60.0), -45.0 + i * 0.045 });
    for (int k = 0; k < 50; ++k) {
        ContributeCheckpoint stop;
        stop.x = route[std::size_t(40 * k + 39)].x;
        stop.y = route[std::size_t(40 * k + 39)].y;
        stop.stopAt = QStringLiteral("HG E %1").arg(k);
        mission.checkpoints.push_back(stop);
        mission.checkpointS.push_back(40.0 * k + 39);
    }
    mission.legs = { { QStringLiteral("QHV.HG.E"), QStringLiteral("Ground"), route } };
    mission.route = RoutePolyline(std::move(route));
    return mission;
}

void BM_WalkMapFrames(benchmark::State &state)
{
    SystemPrefs prefs(nullptr);
    prefs.setReduceMotion(true);
    auto window = std::make_unique<QQuickWindow>();
    map::MapView::requestMultisampling(window.get());
    window->resize(390, 844);
    auto *view = new ContributeMapView(window->contentItem());
    view->setSize({ 390, 844 });
    view->setServices({ &prefs, {}, nullptr });
    const ContributeMission mission = longWalk();
    WalkProgressInput in;
    in.mission = &mission;
    in.nextIndex = 25;
    in.lastAnchorS = mission.checkpointS[24];
    in.distanceSinceAnchor = 12;
    in.canMeasureDistance = true;
    in.recording = true;
    view->setContent(QVariant::fromValue(*WalkMapContent::forMission(in, std::nullopt)));
    view->setUnits(QVariant::fromValue(rooms()));
    view->setUnitsRevision(1);
    view->start();
    window->show();
    while (!view->styleLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    vectormap::VectorMapItem *map = view->mapItem();
    map::MapCamera start = map->mapCamera();
    start.centre = { kLat, kLon };
    start.zoom = 18.8;
    bench::runFrames(state, window.get(), [&](int i) {
        map::MapCamera camera = start;
        // Back and forth over the floor, a 40 m sweep every 100 frames.
        const double phase = std::sin(i * M_PI / 50);
        camera.centre.longitude += phase * 40 / (std::cos(kLat * M_PI / 180) * 111320);
        camera.centre.latitude += std::cos(i * M_PI / 50) * 20 / 110574;
        map->setMapCamera(camera);
    });
}
BENCHMARK(BM_WalkMapFrames)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return qvn::bench::runGLFrameBenchmarks(argc, argv, 4);
}
