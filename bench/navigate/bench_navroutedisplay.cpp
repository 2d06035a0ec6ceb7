// SPDX-License-Identifier: MIT
// Route display (run on every route draw): the stairs and lift markers of a route and the units
// under those on one floor.
//  - BM_TransitionsAndUnitIds/500: `transitions` + `unitIds` for a route of 500 legs against a
//    floor of 2,000 units of 20 vertices, none of the markers naming its unit (every one is
//    looked up). Target: at most 2 ms.
//  - BM_TransitionsAndUnitIdsScaling: the same with 1,000 legs takes at most 2.2 times as long
//    as with 500 (linear in the legs).
#include "navigate/navroutedisplay.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace qvn;

namespace {

constexpr double kLon0 = 7.437;
constexpr double kLat0 = 46.95;
constexpr int kColumns = 50; // 50 × 40 units of 4 m
constexpr double kCellM = 4;
const QString kFloor = QStringLiteral("B.0");

QList<double> point(double east, double north)
{
    return { kLon0 + east / (111320 * std::cos(kLat0 * std::numbers::pi / 180)), kLat0 + north / 110574 };
}

/// 2,000 round rooms of 20 vertices on a 4 m grid; every tenth a stairwell, every twentieth a lift.
QList<NavRouteDisplay::Unit> floorUnits()
{
    QList<NavRouteDisplay::Unit> units;
    for (int i = 0; i < 2000; ++i) {
        const double cx = (i % kColumns + 0.5) * kCellM;
        const double cy = (i / kColumns + 0.5) * kCellM;
        QList<NavLonLat> ring;
        for (int k = 0; k < 20; ++k) {
            const double angle = 2 * std::numbers::pi * k / 20;
            const QList<double> p = point(cx + 1.8 * std::cos(angle), cy + 1.8 * std::sin(angle));
            ring.append({ p[0], p[1] });
        }
        const QString type = i % 20 == 0 ? QStringLiteral("lift")
            : i % 10 == 0                ? QStringLiteral("stairs")
                                         : QStringLiteral("office");
        units.append({ QStringLiteral("U%1").arg(i), type, { ring } });
    }
    return units;
}

/// A route wandering over the grid: corridor, stairs up, corridor, lift down, and again, so that
/// every ride has a marker on the benchmark's floor at a grid cell's centre.
QList<RouteLegDTO> route(int legs)
{
    QList<RouteLegDTO> out;
    for (int i = 0; i < legs; ++i) {
        const int cell = (i * 37) % 2000;
        const double x = (cell % kColumns + 0.5) * kCellM;
        const double y = (cell / kColumns + 0.5) * kCellM;
        RouteLegDTO leg;
        switch (i % 4) {
        case 0:
            leg.kind = QStringLiteral("corridor");
            leg.levelId = kFloor;
            leg.coords = { point(x - 2, y + 2), point(x, y + 2), point(x, y) };
            break;
        case 1:
            leg.kind = QStringLiteral("stairs");
            leg.levelId = kFloor;
            leg.coords = { point(x, y), point(x, y) };
            break;
        case 2:
            leg.kind = QStringLiteral("corridor");
            leg.levelId = QStringLiteral("B.1");
            leg.coords = { point(x, y), point(x + 2, y) };
            break;
        default:
            leg.kind = QStringLiteral("lift");
            leg.levelId = QStringLiteral("B.1");
            leg.coords = { point(x, y), point(x, y) };
            break;
        }
        out.append(leg);
    }
    return out;
}

std::optional<int> levelOrder(const QString &id)
{
    return id == u"B.1" ? 1 : id == kFloor ? std::optional(0) : std::nullopt;
}

QStringList draw(const QList<RouteLegDTO> &legs, const QList<NavRouteDisplay::Unit> &units)
{
    return NavRouteDisplay::unitIds(NavRouteDisplay::transitions(legs, levelOrder), kFloor, units);
}

/// Mean nanoseconds of `fn` over `rounds` calls, the best of `batches`: the budget is about the
/// code, not about other work on a shared machine.
template <typename Fn> double meanNanos(int rounds, Fn fn, int batches = 5)
{
    double best = std::numeric_limits<double>::infinity();
    for (int batch = 0; batch < batches; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            fn();
        best = std::min(best, double(timer.nsecsElapsed()) / rounds);
    }
    return best;
}

void BM_TransitionsAndUnitIds(benchmark::State &state)
{
    const QList<NavRouteDisplay::Unit> units = floorUnits();
    const QList<RouteLegDTO> legs = route(int(state.range(0)));
    const QStringList ids = draw(legs, units);
    state.counters["units_found"] = double(ids.size());
    const double ns = meanNanos(20, [&] { benchmark::DoNotOptimize(draw(legs, units)); });
    state.counters["checked_ms"] = ns / 1e6;
    if (state.range(0) == 500 && ns > 2e6) {
        std::fprintf(stderr, "500 legs against 2,000 units: %.3f ms\n", ns / 1e6);
        state.SkipWithError("transitions + unitIds of 500 legs over 2 ms");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(draw(legs, units));
}
BENCHMARK(BM_TransitionsAndUnitIds)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TransitionsAndUnitIdsScaling(benchmark::State &state)
{
    const QList<NavRouteDisplay::Unit> units = floorUnits();
    const QList<RouteLegDTO> half = route(500);
    const QList<RouteLegDTO> full = route(1000);
    const auto drawHalf = [&] { benchmark::DoNotOptimize(draw(half, units)); };
    const auto drawFull = [&] { benchmark::DoNotOptimize(draw(full, units)); };
    const double halfNs = meanNanos(20, drawHalf, 10);
    const double fullNs = meanNanos(20, drawFull, 10);
    const double ratio = fullNs / halfNs;
    state.counters["ratio_1000_to_500"] = ratio;
    if (ratio > 2.2) {
        std::fprintf(stderr, "1,000 legs take %.2f times as long as 500 (%.3f ms, %.3f ms)\n", ratio,
            fullNs / 1e6, halfNs / 1e6);
        state.SkipWithError("transitions + unitIds not linear in the legs");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ratio);
}
BENCHMARK(BM_TransitionsAndUnitIdsScaling)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
