// SPDX-License-Identifier: MIT
// Map contribution at walk sizes:
//  - BM_DecodeMission: a plan answer of 200 stops (rooms, lanes, stop marks) and 2000 route
//    points, parsed and decoded into a walk with every stop measured along the route.
//    Target: at most 3 ms.
//  - BM_Positions: the 200 stops measured along the 2000-point route. Target: at most 2 ms.
//  - BM_Project: one position projected onto the 2000-point route from its start. Target: at
//    most 30 µs.
//  - BM_PassOverHeldChunks: one upload pass over 1000 chunks of 4 KB waiting on disk after a
//    restart (the server an in-memory stand-in that takes everything at once), from the pass's
//    start until the uploader has settled, the manifests it saved on the way included.
//    Target: at most 0.5 s.
//  - BM_ManifestWrite: the manifest of a session half uploaded (1000 chunks counted, 500 held
//    by the server) encoded and written to disk, atomically. Target: at most 2 ms.
#include "contribute/api/contributeapi.h"
#include "contribute/records/cjson.h"
#include "contribute/records/contributemission.h"
#include "contribute/records/uploadmanifest.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/upload/uploaddisk.h"
#include "platform/clock/manualclock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace qvn;

namespace {

constexpr int kStops = 200;
constexpr int kRoutePoints = 2000;

/// A corridor walk half a metre a point, winding gently; a stop at a door every tenth point,
/// 1.5 m to the side.
QPointF routePoint(int i)
{
    return { i * 0.5, 6 * std::sin(i / 40.0) };
}

QByteArray planAnswer()
{
    QJsonArray route;
    for (int i = 0; i < kRoutePoints; ++i)
        route.append(QJsonArray { routePoint(i).x(), routePoint(i).y() });
    QJsonArray stops;
    for (int k = 0; k < kStops; ++k) {
        const QPointF p = routePoint(k * kRoutePoints / kStops);
        const QString room = QStringLiteral("HG E %1").arg(10 + k);
        stops.append(QJsonObject {
            { "i", k },
            { "x", p.x() },
            { "y", p.y() + (k % 2 ? 1.5 : -1.5) },
            { "label", room },
            { "instruction", QStringLiteral("Walk on to the door of %1").arg(room) },
            { "left_rooms",
                QJsonArray { QJsonObject { { "room", room + "a" }, { "use", "office" }, { "at_m", 2.5 } } } },
            { "right_rooms", QJsonArray { QJsonObject { { "room", room + "b" }, { "at_m", 3.0 } } } },
            { "lane", k % 2 ? "left" : "right" },
            { "corridor_width_m", 2.4 },
            { "distance_m", 5.0 },
            { "stop_at", QJsonObject { { "room", room }, { "side", k % 2 ? "left" : "right" } } },
            { "edge_id", QStringLiteral("e%1").arg(k) },
        });
    }
    const QJsonObject mission {
        { "id", "m-bench" },
        { "level_id", "campus.HG.E" },
        { "level_name", "E" },
        { "checkpoints", stops },
        { "route", route },
        { "origin", QJsonObject { { "lon", 8.5476 }, { "lat", 47.3763 } } },
    };
    return QJsonDocument(QJsonObject { { "mission", mission } }).toJson(QJsonDocument::Compact);
}

ContributeMission decoded()
{
    const auto json = CJSON::parse(planAnswer());
    const auto mission = ContributeMission::fromJson(*json->member("mission"));
    if (!mission || mission->checkpoints.size() != kStops || mission->route.points().size() != kRoutePoints)
        qFatal("the benchmark's walk did not decode whole");
    return *mission;
}

void BM_DecodeMission(benchmark::State &state)
{
    const QByteArray answer = planAnswer();
    for (auto _ : state) {
        const auto json = CJSON::parse(answer);
        auto mission = ContributeMission::fromJson(*json->member("mission"));
        benchmark::DoNotOptimize(mission);
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
}
BENCHMARK(BM_DecodeMission)->Unit(benchmark::kMillisecond);

void BM_Positions(benchmark::State &state)
{
    const ContributeMission mission = decoded();
    for (auto _ : state) {
        auto positions = mission.route.positions(mission.checkpoints);
        benchmark::DoNotOptimize(positions);
    }
}
BENCHMARK(BM_Positions)->Unit(benchmark::kMillisecond);

void BM_Project(benchmark::State &state)
{
    const ContributeMission mission = decoded();
    int i = 0;
    for (auto _ : state) {
        // Positions along the whole walk, a little off the route.
        const QPointF p = routePoint((i++ * 37) % kRoutePoints);
        benchmark::DoNotOptimize(mission.route.project(p.x() + 0.3, p.y() - 0.8, 0));
    }
}
BENCHMARK(BM_Project)->Unit(benchmark::kMicrosecond);

/// A server that holds nothing yet and takes every request at once.
class AcceptingServer : public ContributeAPI
{
public:
    int chunks = 0;
    QCoro::Task<Answer> rawRequest(QByteArray, QString path, std::optional<QByteArray>, Headers) override
    {
        if (path.contains(QLatin1StringView("/chunks/"))) {
            ++chunks;
            co_return Answer { {}, 201 };
        }
        co_return Answer { R"({"chunks":[]})", 200 };
    }
};

/// Runs the event loop until no pass, load or disk job of the uploader is under way.
void settle(ChunkUploader &uploader)
{
    QEventLoop loop;
    QObject::connect(&uploader, &ChunkUploader::settled, &loop, &QEventLoop::quit);
    // Looks again now and then as well, whichever way the uploader came to rest.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    while (uploader.busy())
        loop.exec();
}

void BM_PassOverHeldChunks(benchmark::State &state)
{
    constexpr int kChunks = 1000;
    const QByteArray bytes(4096, 'z');
    ManualClock clock(1.8e9);
    for (auto _ : state) {
        QTemporaryDir dir;
        {
            // Recorded while offline: every chunk and the manifest on disk.
            ChunkUploader recording(clock, dir.path());
            recording.begin(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("campus.HG.E"), {});
            for (int n = 0; n < kChunks; ++n)
                recording.append(QStringLiteral("s1"), n, bytes);
            settle(recording);
        }
        ChunkUploader uploader(clock, dir.path());
        auto server = std::make_shared<AcceptingServer>();
        QElapsedTimer timer;
        timer.start();
        uploader.start(server);
        settle(uploader);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (server->chunks != kChunks) {
            state.SkipWithError("the pass did not send every chunk");
            return;
        }
    }
}
BENCHMARK(BM_PassOverHeldChunks)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ManifestWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    UploadManifest manifest;
    manifest.id = QStringLiteral("5C0C1D6E-2B0A-4B7E-9D43-0A8F5E7C9B21");
    manifest.missionId = QStringLiteral("m-bench");
    manifest.levelId = QStringLiteral("campus.HG.E");
    manifest.createdAt = 1.8e9;
    manifest.chunkCount = 1000;
    for (qint64 n = 0; n < 500; ++n)
        manifest.uploaded.insert(n);
    manifest.meta = QByteArray(R"({"kind":"guided","device":"bench"})");
    manifest.createdOnServer = true;
    UploadDisk disk;
    const QString path = dir.filePath(QStringLiteral("s1/manifest.json"));
    for (auto _ : state) {
        auto error = disk.write(path, manifest.encode()).result();
        if (error) {
            state.SkipWithError(qPrintable(*error));
            return;
        }
    }
}
BENCHMARK(BM_ManifestWrite)->Unit(benchmark::kMillisecond);

} // namespace
