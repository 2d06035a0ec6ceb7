// SPDX-License-Identifier: MIT
// The walk controller at screen and sensor rates:
//  - BM_WalkProgressValues: every walk-progress value (stops, level, next stop position,
//    estimate, path to the stop, remaining route, arrival, lost) on a 2000-point route.
//    Target: at most 50 µs for all of them.
//  - BM_SensorsChangedCheap: the checks after a sensor change when their cheap conditions
//    fail (no pending camera pair, auto-confirmation off, the stop far). Target: at most 5 µs.
//  - BM_SensorsChangedSolve: the same checks while the camera tracks with two pairs, so the
//    camera fit is solved each time (the walker 5 m from the stop). Target: at most 30 µs.
#include "contribute/ar/arassisttracker.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/contributecontroller.h"
#include "core/appsettings.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "positioning/service/sensorrecorder.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/scriptedmotionsensors.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace qvn;

namespace {

/// Plans answered at once with a straight walk; nothing else is asked.
class PlanOnlyAPI : public ContributeAPI
{
public:
    QCoro::Task<Answer> rawRequest(QByteArray, QString path, std::optional<QByteArray>, Headers) override
    {
        if (path != u"/api/v2/missions/plan")
            co_return Answer { "{}", 200 };
        QJsonArray stops;
        for (int k = 0; k < 4; ++k)
            stops.append(QJsonObject {
                { "i", k }, { "x", 10.0 * k }, { "y", 0 }, { "label", QStringLiteral("E %1").arg(k) } });
        const QJsonObject mission { { "id", "bench" }, { "level_id", "QHV.HG.E" }, { "checkpoints", stops },
            { "route", QJsonArray { QJsonArray { 0, 0 }, QJsonArray { 40, 0 } } } };
        co_return Answer { QJsonDocument(QJsonObject { { "mission", mission } }).toJson(), 200 };
    }
};

struct Walk
{
    explicit Walk(bool camera)
        : settings(dir.filePath(QStringLiteral("settings.ini")))
        , uploader(clock, dir.filePath(QStringLiteral("upload")))
    {
        ContributeController::Deps deps;
        deps.api = std::make_shared<PlanOnlyAPI>();
        deps.makeRecorder = [this] {
            auto sensors = [this] {
                auto made = std::make_unique<qvn::testing::ScriptedMotionSensors>(clock);
                motion = made.get();
                return std::unique_ptr<MotionSensors>(std::move(made));
            };
            auto locations
                = [] { return std::unique_ptr<LocationManager>(new qvn::testing::FakeLocationManager); };
            return std::make_unique<SensorRecorder>(locations, sensors);
        };
        deps.makeArSession = [this, camera]() -> std::unique_ptr<ArSession> {
            if (!camera)
                return std::make_unique<UnsupportedArSession>();
            SyntheticArScene scene = SyntheticArScene::corridorWalk();
            scene.sceneDepth = false;
            scene.track = [walked = walked](double) {
                return SyntheticCameraPose { { 0, 1.4f, float(-walked->load()) }, 0, -0.12f };
            };
            return std::make_unique<SyntheticArSession>(clock, scene);
        };
        deps.recognizer = std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
        deps.uploader = &uploader;
        deps.feedback = &feedback;
        deps.clock = &clock;
        deps.settings = &settings;
        controller = std::make_unique<ContributeController>(std::move(deps));
        controller->setArEnabled(camera);
        bool planned = false;
        detach([](QCoro::Task<> t, bool *done) -> QCoro::Task<> {
            co_await std::move(t);
            *done = true;
        }(controller->planWalk(), &planned));
        while (!planned)
            QCoreApplication::processEvents();
        controller->startWalk();
    }

    void walk(double metres, double seconds)
    {
        for (int k = 0; k < 4; ++k) {
            walked->store(walked->load() + metres / 4);
            motion->walk(metres / 4);
            clock.advance(seconds / 4);
            if (auto *session = dynamic_cast<SyntheticArSession *>(&controller->arSession()))
                session->drain();
            controller->ar().drainQueue();
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir;
    ManualClock clock { 1.8e9 };
    AppSettings settings;
    RecordingFeedback feedback;
    ChunkUploader uploader;
    std::shared_ptr<std::atomic<double>> walked = std::make_shared<std::atomic<double>>(0);
    qvn::testing::ScriptedMotionSensors *motion = nullptr;
    std::unique_ptr<ContributeController> controller;
};

void BM_WalkProgressValues(benchmark::State &state)
{
    ContributeMission mission;
    mission.id = QStringLiteral("m");
    mission.levelId = QStringLiteral("QHV.HG.E");
    std::vector<RoutePoint> points;
    for (int k = 0; k < 2000; ++k)
        points.push_back({ 0.5 * k, (k % 2) * 0.3 });
    mission.route = RoutePolyline(points);
    for (int k = 0; k < 200; ++k) {
        ContributeCheckpoint stop;
        stop.i = k;
        stop.x = 5.0 * k;
        mission.checkpoints.push_back(stop);
    }
    mission.checkpointS = mission.route.positions(mission.checkpoints);
    // The walker halfway along, between stops 150 and 151.
    const WalkProgressInput in { &mission, 151, mission.checkpointS[150], 2.0, true, true };
    for (auto _ : state) {
        benchmark::DoNotOptimize(walkprogress::currentCheckpoint(in));
        benchmark::DoNotOptimize(walkprogress::previousCheckpoint(in));
        benchmark::DoNotOptimize(walkprogress::onMissionLevel(in));
        benchmark::DoNotOptimize(walkprogress::nextCheckpointS(in));
        benchmark::DoNotOptimize(walkprogress::positionEstimate(in));
        benchmark::DoNotOptimize(walkprogress::pathToNext(in));
        benchmark::DoNotOptimize(walkprogress::remainingRouteM(in));
        benchmark::DoNotOptimize(walkprogress::suggestsArrival(in));
        benchmark::DoNotOptimize(walkprogress::seemsLost(in));
    }
}
BENCHMARK(BM_WalkProgressValues);

void BM_SensorsChangedCheap(benchmark::State &state)
{
    Walk walk(false);
    walk.walk(1, 1);
    for (auto _ : state)
        walk.controller->sensorsChanged();
    if (walk.controller->nextIndex() != 1)
        state.SkipWithError("the walk moved on");
}
BENCHMARK(BM_SensorsChangedCheap);

void BM_SensorsChangedSolve(benchmark::State &state)
{
    Walk walk(true);
    walk.settings.setValue(QString::fromLatin1(ContributeController::kAutoConfirm), true);
    walk.walk(0, 0.5); // the camera tracks: stop 0's pair is made
    walk.walk(10, 3);
    walk.controller->confirmCheckpoint(); // stop 1: the second pair
    walk.walk(5, 4); // 5 m short of stop 2, the last tap 4 s ago
    if (walk.controller->alignmentAnchors() < 2)
        state.SkipWithError("no fit from two pairs");
    for (auto _ : state)
        walk.controller->sensorsChanged();
    if (walk.controller->nextIndex() != 2)
        state.SkipWithError("the walk moved on");
}
BENCHMARK(BM_SensorsChangedSolve);

} // namespace
