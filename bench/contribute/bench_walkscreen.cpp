// SPDX-License-Identifier: MIT
// The guided walk screen at its own rates:
//  - BM_CameraPathTick: one 0.2 s tick of the camera path with 30 chevrons on a 40 m route
//    ahead (the route moving a little each time, so every chevron moves), without drawing
//    the picture or the scene. Target: at most 1 ms.
//  - BM_WalkScreenSecond: the screen's once-a-second update while a 13-stop walk records:
//    every value of `MissionScreenModel` read, as the screen's bindings do on `changed`.
//    Target: at most 2 ms.
#include "contribute/screens/arwalkoverlay.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/screens/tests/contributerig.h"
#include "platform/ar/syntheticcamera.h"
#include "platform/clock/manualclock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace qvn;

namespace {

void BM_CameraPathTick(benchmark::State &state)
{
    ArFrame frame;
    frame.transform = syntheticCameraTransform({ { 0.2f, 1.4f, -3 }, 0.1f, -0.3f });
    frame.tracking = ArTrackingState::Normal;
    frame.imageSize = QSize(1920, 1440);
    frame.intrinsics = syntheticIntrinsics(frame.imageSize);
    frame.planes = { { QStringLiteral("floor"), { 0, 0.01f, -4 }, 6, 30 },
        { QStringLiteral("table"), { 1, 0.75f, -2 }, 1, 1 } };
    // A winding 40 m route of 80 points.
    std::vector<RoutePoint> route;
    for (int i = 0; i < 80; ++i)
        route.push_back({ 0.4 * std::sin(i / 6.0), 0.5 * i });
    double shift = 0;
    ARWalkOverlay::Source source;
    source.frame = [&frame] { return std::optional(frame); };
    source.alignment = [] { return std::optional(ARMapAlignment { 0.6, 7, -4, 3, 0.2 }); };
    source.stop = [] { return std::optional(ARWalkOverlay::Stop { 0, 40, QStringLiteral("HG E 12") }); };
    source.onMissionLevel = [] { return true; };
    source.pathToNext = [&route, &shift] {
        std::vector<RoutePoint> ahead = route;
        for (RoutePoint &p : ahead)
            p.y += shift;
        return ahead;
    };
    ManualClock clock;
    ARWalkOverlay overlay;
    overlay.setViewSize(QSizeF(390, 520));
    overlay.start(source, clock);
    for (auto _ : state) {
        shift = shift > 0 ? 0 : 0.05;
        overlay.tick();
    }
    if (overlay.chevrons().shownCount() != 30)
        state.SkipWithError("not 30 chevrons");
}
BENCHMARK(BM_CameraPathTick)->Unit(benchmark::kMicrosecond);

/// A walk of 13 stops along a corridor with rooms passed and a floor change at the end.
QByteArray thirteenStops()
{
    QJsonArray stops;
    for (int k = 0; k < 13; ++k) {
        QJsonObject stop { { "x", 8.0 * k }, { "y", 0 }, { "label", QStringLiteral("E %1").arg(k) },
            { "stop_at", QStringLiteral("HG E %1 (Room)").arg(k) }, { "lane", "left" },
            { "left_rooms", QJsonArray { QStringLiteral("E %1a").arg(k), QStringLiteral("E %1b").arg(k) } },
            { "landmarks", QJsonArray { "Stairs", "Lift" } } };
        if (k == 12)
            stop.insert("level_id", "QHV.HG.1");
        stops.append(stop);
    }
    QJsonArray route;
    for (int k = 0; k <= 96; ++k)
        route.append(QJsonArray { double(k), 0 });
    const QJsonObject mission { { "id", "bench" }, { "level_id", "QHV.HG.E" }, { "checkpoints", stops },
        { "route", route } };
    return QJsonDocument(QJsonObject { { "mission", mission } }).toJson(QJsonDocument::Compact);
}

void BM_WalkScreenSecond(benchmark::State &state)
{
    test::ContributeRig rig;
    const QByteArray plan = thirteenStops();
    rig.api->serve = [&plan](const QByteArray &, const QString &path) -> ContributeAPI::Answer {
        if (path == u"/api/v2/missions/plan")
            return { plan, 200 };
        return { "{}", 200 };
    };
    const std::unique_ptr<ContributeScreen> screen = rig.makeScreen();
    screen->setConsent(true);
    MissionScreenModel model;
    model.setScreen(screen.get());
    screen->controller()->plan();
    QCoreApplication::processEvents();
    screen->controller()->startWalk();
    screen->controller()->confirm();
    QCoreApplication::processEvents();
    if (model.phase() != int(ContributeController::Phase::recording))
        state.SkipWithError("the walk does not record");
    const QMetaObject *meta = model.metaObject();
    for (auto _ : state) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            benchmark::DoNotOptimize(meta->property(i).read(&model));
    }
}
BENCHMARK(BM_WalkScreenSecond)->Unit(benchmark::kMicrosecond);

} // namespace
