// SPDX-License-Identifier: MIT
// Cost of the guidance engines on their hot paths: one progress-tracker update per position
// fix on a 2000-vertex route (on the route, and off it, where both matching passes run), one
// projection over the whole route, the per-frame spring steps of the smoothed blue dot, and
// one step of the friends' marker glides (target: 50 friends in at most 0.1 ms).

#include "guidance/anglespring.h"
#include "guidance/criticalspring.h"
#include "guidance/friendglide.h"
#include "guidance/positionsmoother.h"
#include "guidance/routeprogresstracker.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace qvn;

namespace {

constexpr double lon0 = 10.0;
constexpr double lat0 = 50.0;

GuideCoord at(double x, double y)
{
    const double cosLat = std::cos(lat0 * std::numbers::pi / 180.0);
    return { lon0 + x / (cosLat * 111320.0), lat0 + y / 111132.0 };
}

// A winding corridor route of `vertices` points about 2 m apart, split into legs of 50
// points on successive levels joined by stairs (or all on one level: the worst case, where
// the level filter leaves every segment to the matcher).
GuidePath longRoute(int vertices, bool oneLevel = false)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> turn(-0.4, 0.4);
    std::vector<GuideLeg> legs;
    std::vector<GuideCoord> coords;
    double x = 0, y = 0, heading = 0;
    int level = 0;
    for (int i = 0; i < vertices; ++i) {
        coords.push_back(at(x, y));
        heading += turn(rng);
        x += 2 * std::sin(heading);
        y += 2 * std::cos(heading);
        if (coords.size() == 50) {
            legs.emplace_back(QString::number(level), QStringLiteral("corridor"), coords);
            legs.emplace_back(QString::number(level), QStringLiteral("stairs"),
                std::vector<GuideCoord> { coords.back(), coords.back() });
            level += oneLevel ? 0 : 1;
            coords = { coords.back() };
        }
    }
    legs.emplace_back(QString::number(level), QStringLiteral("corridor"), coords);
    return GuidePath(legs, {});
}

struct Walk
{
    GuidePath path;
    std::vector<GuideFix> fixes;
};

// Fixes 1.2 m apart along the first 95 % of the route with 3 m of noise, on the right level;
// `offset` metres to the side puts every fix off the route.
Walk walk(double offset, bool oneLevel)
{
    Walk w { longRoute(2000, oneLevel), {} };
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0, 3);
    double t = 0;
    for (double s = 0; s < 0.95 * w.path.length(); s += 1.2) {
        const GuideXY p = w.path.point(s);
        const GuideCoord c = w.path.coord({ p.x + noise(rng) + offset, p.y + noise(rng) });
        w.fixes.emplace_back(c.lon, c.lat, w.path.levelId(s), 5.0, t);
        t += 1;
    }
    return w;
}

void trackerUpdate(benchmark::State &state, double offset, bool oneLevel = false)
{
    const Walk w = walk(offset, oneLevel);
    RouteProgressTracker tracker(w.path);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.update(w.fixes[i], w.fixes[i].timestamp));
        if (++i == w.fixes.size()) {
            state.PauseTiming();
            tracker = RouteProgressTracker(w.path);
            i = 0;
            state.ResumeTiming();
        }
    }
    state.counters["vertices"] = double(w.path.points().size());
}

void BM_TrackerUpdateOnRoute(benchmark::State &state)
{
    trackerUpdate(state, 0);
}
BENCHMARK(BM_TrackerUpdateOnRoute);

void BM_TrackerUpdateOffRoute(benchmark::State &state)
{
    trackerUpdate(state, 40);
}
BENCHMARK(BM_TrackerUpdateOffRoute);

void BM_TrackerUpdateOffRouteOneLevel(benchmark::State &state)
{
    trackerUpdate(state, 40, true);
}
BENCHMARK(BM_TrackerUpdateOffRouteOneLevel);

void BM_ProjectWholeRoute(benchmark::State &state)
{
    const GuidePath path = longRoute(2000, true);
    constexpr double inf = std::numeric_limits<double>::infinity();
    const GuideXY p = path.point(path.length() / 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(path.project({ p.x + 4, p.y - 2 }, -inf, inf, 0, [](int) { return true; }));
}
BENCHMARK(BM_ProjectWholeRoute);

void BM_CriticalSpringStep(benchmark::State &state)
{
    CriticalSpring::State s { 10, 0 };
    double target = 0;
    for (auto _ : state) {
        s = CriticalSpring::step(s.x, s.v, target, 4, 1.0 / 60);
        target = target == 0 ? 10 : 0; // keep it moving
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_CriticalSpringStep);

void BM_AngleSpringStep(benchmark::State &state)
{
    AngleSpring spring(4);
    spring.setTarget(350.0);
    double target = 10;
    for (auto _ : state) {
        spring.setTarget(target);
        spring.step(1.0 / 60);
        target = target == 10 ? 190 : 10;
        benchmark::DoNotOptimize(spring.value);
    }
}
BENCHMARK(BM_AngleSpringStep);

void BM_PositionSmootherStep(benchmark::State &state)
{
    PositionSmoother smoother;
    smoother.setTarget(SmoothedFix(at(0, 0), 10.0, 5, QStringLiteral("1")), 0);
    const SmoothedFix a(at(3, 2), 40.0, 4, QStringLiteral("1"));
    const SmoothedFix b(at(-2, 1), 300.0, 6, QStringLiteral("1"));
    int frame = 0;
    double t = 0;
    for (auto _ : state) {
        if (++frame == 30) { // a new fix every half second at 60 frames per second
            frame = 0;
            t += 0.5;
            state.PauseTiming();
            smoother.setTarget(int(t * 2) % 2 ? a : b, t);
            state.ResumeTiming();
        }
        smoother.step(1.0 / 60);
        benchmark::DoNotOptimize(smoother.display());
    }
}
BENCHMARK(BM_PositionSmootherStep);

// One animation step of location sharing's glide loop: every friend's marker is placed from its
// running glide, and finished glides are noted, into the map of displayed positions.
void BM_FriendGlidePass(benchmark::State &state)
{
    constexpr int friends = 50;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> metres(-50, 50); // at most 141 m apart
    QHash<QString, FriendGlide> glides;
    QHash<QString, ShareFix> display;
    for (int k = 0; k < friends; ++k) {
        const GuideCoord a = at(metres(rng), metres(rng));
        const GuideCoord b = at(metres(rng), metres(rng));
        const ShareFix from { a.lon, a.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG") };
        const ShareFix to { b.lon, b.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG") };
        const auto glide = FriendGlide::plan(from, std::nullopt, to, 1001.0, 997.0 + k % 4, 1001.0);
        if (!glide) {
            state.SkipWithError("a glide was not planned");
            return;
        }
        glides.insert(QStringLiteral("user-%1").arg(k), *glide);
    }
    double t = 1001;
    int done = 0;
    for (auto _ : state) {
        t = t >= 1007 ? 1001 : t + 0.16;
        done = 0;
        for (auto it = glides.cbegin(); it != glides.cend(); ++it) {
            display.insert(it.key(), it->position(t));
            done += it->isDone(t) ? 1 : 0;
        }
        benchmark::DoNotOptimize(done);
    }
    state.counters["friends"] = friends;
}
BENCHMARK(BM_FriendGlidePass);

} // namespace

BENCHMARK_MAIN();
