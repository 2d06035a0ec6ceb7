// SPDX-License-Identifier: MIT
// Motion capture at sensor rates: one motion line built and appended; ten minutes of 50 Hz
// motion and 5 Hz other lines appended from three threads (the append's own p99); an 8 MB
// recording read and gzip-compressed on the thread pool, as an upload pass does; the
// measuring screen's live panel texts for one tick, and the lift and stair units of a floor
// of 3,000 features.
#include "motion/engine/motionlines.h"
#include "motion/engine/motionlinewriter.h"
#include "motion/engine/motionrecordingheader.h"
#include "motion/motionfloorchoice.h"
#include "motion/motionscreentexts.h"
#include "positioning/gzip.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace qvn;

namespace {

using Clock = std::chrono::steady_clock;

MotionLineSample sample(int i)
{
    const double x = i * 0.001;
    return { 0.01 + x, -0.02, 0.98, 0.001, -0.003, -0.999, 0.99, 0.01, -0.02, 0.1 + x };
}

void BM_BuildAndAppendMotionLine(benchmark::State &state)
{
    QTemporaryDir dir;
    MotionLineWriter writer;
    writer.open(dir.filePath("bench.jsonl"), MotionRecordingHeader::fallbackLine(), 0);
    int i = 0;
    for (auto _ : state) {
        writer.append(MotionLines::motion(i * 0.02, sample(i)));
        ++i;
    }
    writer.close("{}");
}
BENCHMARK(BM_BuildAndAppendMotionLine);

/// Ten minutes of a ride: 30 000 motion lines on one thread, 3 000 baro lines on another and
/// 3 000 ped, gps, heading and ble lines on a third, as fast as they come. Reports the
/// append's median and 99th percentile in microseconds.
void BM_TenMinutesFromThreeThreads(benchmark::State &state)
{
    std::vector<double> latencies;
    for (auto _ : state) {
        QTemporaryDir dir;
        MotionLineWriter writer;
        writer.open(dir.filePath("ride.jsonl"), MotionRecordingHeader::fallbackLine(), 0);
        std::vector<std::vector<double>> perThread(3);
        const auto producer = [&writer](std::vector<double> &out, int count, auto build) {
            out.reserve(size_t(count));
            for (int i = 0; i < count; ++i) {
                QByteArray line = build(i);
                const auto before = Clock::now();
                writer.append(std::move(line));
                out.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            }
        };
        std::thread motion(producer, std::ref(perThread[0]), 30000,
            [](int i) { return MotionLines::motion(i * 0.02, sample(i)); });
        std::thread baro(producer, std::ref(perThread[1]), 3000,
            [](int i) { return MotionLines::baro(i * 0.2, i * 0.001, 95.3); });
        std::thread others(producer, std::ref(perThread[2]), 3000, [](int i) {
            return i % 2 ? MotionLines::gps(i * 0.2, 7.43, 46.95, 5, 540)
                         : MotionLines::ble(i * 0.2,
                             { { QStringLiteral("19370641-142B-227B-ABAE-645ADA3EAC52"), 101, i, -70, 2 } });
        });
        motion.join();
        baro.join();
        others.join();
        writer.close("{}");
        for (const auto &thread : perThread)
            latencies.insert(latencies.end(), thread.begin(), thread.end());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["append_median_us"] = latencies[latencies.size() / 2];
    state.counters["append_p99_us"] = latencies[latencies.size() * 99 / 100];
}
BENCHMARK(BM_TenMinutesFromThreeThreads)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndGzipEightMegabytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.jsonl");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(MotionRecordingHeader::fallbackLine() + '\n');
        for (int i = 0; file.size() < 8 * 1024 * 1024; ++i)
            file.write(MotionLines::motion(i * 0.02, sample(i)) + '\n');
    }
    for (auto _ : state) {
        QFuture<QByteArray> work = QtConcurrent::run([path] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return Gzip::compress(file.readAll());
        });
        benchmark::DoNotOptimize(work.result());
    }
}
BENCHMARK(BM_ReadAndGzipEightMegabytes)->Unit(benchmark::kMillisecond);

void BM_LivePanelTexts(benchmark::State &state)
{
    MotionLiveValues values;
    values.relAltM = -3.25;
    values.steps = 42;
    values.fusedLevel = QStringLiteral("QHV.HG.2");
    values.inLift = true;
    values.fusedMode = QStringLiteral("fused");
    values.beacons = 7;
    values.marks = 3;
    values.lastMark = QStringLiteral("doors_closed");
    double t = 0;
    for (auto _ : state) {
        values.elapsedS = t += 0.5;
        benchmark::DoNotOptimize(MotionScreenTexts::live(values));
    }
}
BENCHMARK(BM_LivePanelTexts)->Unit(benchmark::kMicrosecond);

/// A big floor: rooms with ten-point outlines, one in twenty a lift or a stair core.
QList<NavFeature> bigFloor()
{
    QList<NavFeature> features;
    for (int i = 0; i < 3000; ++i) {
        NavFeature f;
        f.id = QStringLiteral("QHV.HG.2.%1").arg(i);
        f.typeKey = i % 20 == 0 ? QStringLiteral("lift")
            : i % 20 == 1       ? QStringLiteral("Stairwell")
                                : QStringLiteral("office");
        f.code = QStringLiteral("H %1").arg(3000 - i);
        NavRing ring;
        for (int k = 0; k < 10; ++k)
            ring.append({ 7.43 + i * 1e-5 + k * 1e-6, 46.95 + (k % 3) * 1e-6 });
        f.polygons = { { ring } };
        features.append(f);
    }
    return features;
}

void BM_LoadUnitsOfABigFloor(benchmark::State &state)
{
    const QList<NavFeature> floor = bigFloor();
    for (auto _ : state)
        benchmark::DoNotOptimize(MotionFloorChoice::unitsOf(floor, QStringLiteral("QHV.HG.2")));
}
BENCHMARK(BM_LoadUnitsOfABigFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
