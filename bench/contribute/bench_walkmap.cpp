// SPDX-License-Identifier: MIT
// The walk map's content at screen rate (rebuilt on every render, at least once a second):
//  - BM_ForMission: `WalkMapContent::forMission` on a 2000-point, 50-stop walk, mid-way.
//    Target: at most 100 µs.
//  - BM_ContentJson: that content as JSON, as the map's sources are fed. Target: at most 1 ms.
//  - BM_SourceFeatures: the same content as the walk map's source features. Target: at most 1 ms.
#include "contribute/records/contributemission.h"
#include "contribute/screens/walkmapcontent.h"
#include "contribute/screens/walkmapsources.h"
#include "contribute/walk/walkprogress.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace qvn;

namespace {

/// A walk of 2000 route points winding north over 2 km, a stop every 40 points.
ContributeMission longWalk()
{
    ContributeMission mission;
    mission.id = QStringLiteral("bench");
    mission.levelId = QStringLiteral("QHV.HG.E");
    mission.originLon = 8.5417;
    mission.originLat = 47.3769;
    std::vector<RoutePoint> route;
    for (int i = 0; i < 2000; ++i)
        route.push_back({ 5 * std::sin(i / 20.0), double(i) });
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

WalkProgressInput midWalk(const ContributeMission &mission)
{
    WalkProgressInput in;
    in.mission = &mission;
    in.nextIndex = 25;
    in.lastAnchorS = mission.checkpointS[24];
    in.distanceSinceAnchor = 12;
    in.canMeasureDistance = true;
    in.recording = true;
    return in;
}

void BM_ForMission(benchmark::State &state)
{
    const ContributeMission mission = longWalk();
    const WalkProgressInput in = midWalk(mission);
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkMapContent::forMission(in, std::nullopt));
}
BENCHMARK(BM_ForMission)->Unit(benchmark::kMicrosecond);

void BM_ContentJson(benchmark::State &state)
{
    const ContributeMission mission = longWalk();
    const auto content = WalkMapContent::forMission(midWalk(mission), std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(content->toJson());
}
BENCHMARK(BM_ContentJson)->Unit(benchmark::kMicrosecond);

void BM_SourceFeatures(benchmark::State &state)
{
    const ContributeMission mission = longWalk();
    const auto content = WalkMapContent::forMission(midWalk(mission), std::nullopt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WalkMapSources::line(content->walked));
        benchmark::DoNotOptimize(WalkMapSources::line(content->todo));
        benchmark::DoNotOptimize(WalkMapSources::lines(content->later));
        benchmark::DoNotOptimize(WalkMapSources::stops(content->marks));
    }
}
BENCHMARK(BM_SourceFeatures)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
