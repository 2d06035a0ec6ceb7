// SPDX-License-Identifier: MIT
// Friends' markers speed target: one glide pass (`FriendBoard::glideStep`) with 50 friends
// gliding ≤ 0.1 ms, as the pass runs every 0.16 s on the main thread while markers move.
// The counter "target_ms" carries the target beside the measured time.
#include "sharing/service/friends/friendboard.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

const QDateTime kT0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// 50 friends, each a walker's 5 m from its last fix 4 s ago: every one glides for 6 s.
FriendBoard fiftyGliding()
{
    FriendBoard board;
    for (int i = 0; i < 50; ++i) {
        FriendLocation fix;
        fix.userId = QStringLiteral("u-%1").arg(i);
        fix.lon = 13.4 + i * 0.001;
        fix.lat = 52.5;
        fix.building = QStringLiteral("HB");
        fix.timestamp = kT0;
        board.accept(fix, kT0);
        fix.lat += 0.00005;
        fix.timestamp = kT0.addSecs(4);
        board.accept(fix, kT0.addSecs(4));
    }
    return board;
}

void BM_GlidePass50(benchmark::State &state)
{
    const FriendBoard start = fiftyGliding();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FriendBoard board = start;
        const QDateTime at = kT0.addMSecs(4000 + 160 * (1 + step++ % 30));
        state.ResumeTiming();
        benchmark::DoNotOptimize(board.glideStep(at));
    }
    state.counters["target_ms"] = 0.1;
}

} // namespace

BENCHMARK(BM_GlidePass50)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
