// SPDX-License-Identifier: MIT
// The camera assistant at camera rates: a frame through the tracker without walls (with the
// heap allocations per frame counted: the records written every 0.1 s allocate, a frame that
// writes nothing does not), wall measurement on a 256×192 depth map, the
// twenty lines of a busy picture parsed, and a synthetic frame made with depth (which must
// stay well inside 33 ms to hold 30 Hz).
#include "contribute/ar/arassisttracker.h"
#include "contribute/ar/wallmeasurement.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/clock/manualclock.h"
#include "positioning/chunkbuffer.h"
#include "venue/search/platereading.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations { 0 };

} // namespace

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace qvn;

namespace {

// Hands the test the tracker's frame entry, so frames run on the benchmark's thread.
class CapturingSession : public ArSession
{
public:
    ArSessionDelegate *delegate = nullptr;
    bool isWorldTrackingSupported() const override { return true; }
    bool supportsSceneDepth() const override { return true; }
    QList<QSize> videoFormats() const override { return { { 1920, 1440 } }; }
    void run(const ArConfiguration &, bool) override { }
    void pause() override { }
    std::optional<ArFrame> currentFrame() const override { return std::nullopt; }
    double uptime() const override { return 64; }
    void setDelegate(ArSessionDelegate *d, SerialQueue *) override
    {
        if (d)
            delegate = d;
    }
};

ArFrame corridorFrame(bool depth)
{
    ArConfiguration configuration;
    configuration.sceneDepth = depth;
    return SyntheticArSession::frameAt(
        std::make_shared<const SyntheticArScene>(SyntheticArScene::corridorWalk()), 2.0, 1002, configuration);
}

void BM_TrackerFrameWithoutWalls(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name };
    QCoreApplication app(argc, argv);
    ManualClock clock(1024);
    CapturingSession session;
    ChunkBuffer buffer;
    ARAssistTracker tracker(session, clock, nullptr);
    tracker.start(buffer, false, false);
    tracker.drainQueue();
    ArFrame frame = corridorFrame(false);
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        frame.timestamp = 64 + double(frames) / 30.0;
        frame.transform[14] = -0.04f * float(frames);
        session.delegate->frameUpdated(frame);
        ++frames;
        if (frames % 64 == 0) {
            state.PauseTiming();
            QCoreApplication::sendPostedEvents();
            (void)buffer.drain();
            state.ResumeTiming();
        }
    }
    state.counters["allocations/frame"] = double(g_allocations.load() - before) / double(frames);
    tracker.stop();
}
BENCHMARK(BM_TrackerFrameWithoutWalls);

/// Frames inside all the gates (no pose record, no publishing due): these must not allocate.
void BM_TrackerFrameWritingNothing(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name };
    QCoreApplication app(argc, argv);
    ManualClock clock(1024);
    CapturingSession session;
    ChunkBuffer buffer;
    ARAssistTracker tracker(session, clock, nullptr);
    tracker.start(buffer, false, false);
    tracker.drainQueue();
    ArFrame frame = corridorFrame(false);
    frame.timestamp = 64;
    session.delegate->frameUpdated(frame); // opens the gates' clocks at this time
    QCoreApplication::sendPostedEvents();
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        frame.transform[14] = -0.001f * float(frames % 100);
        session.delegate->frameUpdated(frame);
        ++frames;
    }
    state.counters["allocations/frame"] = double(g_allocations.load() - before) / double(frames);
    tracker.stop();
}
BENCHMARK(BM_TrackerFrameWritingNothing);

void BM_MeasureWalls256x192(benchmark::State &state)
{
    const ArFrame frame = corridorFrame(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(measureWalls(frame, *frame.depth));
}
BENCHMARK(BM_MeasureWalls256x192);

void BM_ParseTwentyLines(benchmark::State &state)
{
    QList<PlateOCR::Line> lines;
    const char *texts[] = { "Institut für Geodäsie", "HG E 04", "Seminarraum", "Treppe", "Aufzug", "ETAGE E",
        "Notausgang", "Bitte Türe schliessen", "HG E 06", "Raum", "Lift", "Level EO", "Zutritt nur mit Badge",
        "Prof. Dr. A. Muster", "Sprechstunde Mi 10-12", "NW F 12", "Bibliothek", "WC", "Ausgang", "Floor 2" };
    for (int i = 0; i < 20; ++i)
        lines.append({ QString::fromUtf8(texts[i]), 0.3 + 0.03 * i, 0.05 * i });
    const QStringList codes { QStringLiteral("HG"), QStringLiteral("NW"), QStringLiteral("FO") };
    for (auto _ : state)
        benchmark::DoNotOptimize(PlateOCR::parse(lines, codes, QStringLiteral("HG")));
}
BENCHMARK(BM_ParseTwentyLines);

void BM_SyntheticFrameWithDepth(benchmark::State &state)
{
    const auto scene = std::make_shared<const SyntheticArScene>(SyntheticArScene::corridorWalk());
    ArConfiguration configuration;
    configuration.sceneDepth = true;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SyntheticArSession::frameAt(scene, t, 1000 + t, configuration));
        t += 1.0 / 30.0;
    }
}
BENCHMARK(BM_SyntheticFrameWithDepth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
