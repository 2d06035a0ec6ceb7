// SPDX-License-Identifier: MIT
// Positioning engine speed at campus size: one localizer step over 20k points and 300
// beacons with 20 heard (both variants), loading such a bundle from disk, and packing a
// minute of 25 Hz motion records into a gzip chunk.
#include "positioning/chunkbuffer.h"
#include "positioning/gzip.h"
#include "positioning/localizerbundle.h"
#include "positioning/localizermeta.h"
#include "positioning/positioningengine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace qvn;

namespace {

// The 200 and 100 are written out again wherever the grid is built below, so a new point count
// needs those places changed with it.
constexpr int kPoints = 20000; // 200 × 100 grid, 1 m apart, 1 level
constexpr int kBeacons = 300;
// A row number is the negated dBm value, so 128 rows cover 0 down to -127. The clamp on mu keeps
// each lookup inside the table.
constexpr int kLutRows = 128;

// Writes the values as raw bytes in the host's byte order, with no header, so the file itself
// carries neither element type nor count. T must be a plain type whose bytes are its value.
template <typename T> void writeArray(const QDir &dir, const QString &name, const std::vector<T> &values)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(T)));
}

/// A campus-sized bundle with both full tables and a LUT, written once per process.
const QString &bundleDirectory()
{
    // Declared before the flag below so that it exists when the lambda fills it. The directory is
    // removed when this static is destroyed at process exit.
    static QTemporaryDir dir;
    static const bool written = [] {
        const QDir d(dir.path());
        // A fixed seed gives the same noise and beacon places in each process, so timings from
        // different runs compare the same bundle.
        std::mt19937 rng(7);
        std::normal_distribution<double> shadow(0, 3);
        std::uniform_real_distribution<double> place(0, 1);
        std::vector<float> points;
        for (int i = 0; i < kPoints; ++i) {
            // Point i lies at x = i % 200, y = i / 200: point 450 is (50, 2). The neighbour
            // indices further down rely on this order.
            points.push_back(float(i % 200));
            points.push_back(float(i / 200));
        }
        std::vector<float> beaconXY;
        for (int j = 0; j < kBeacons; ++j) {
            beaconXY.push_back(float(place(rng) * 200));
            beaconXY.push_back(float(place(rng) * 100));
        }
        // One row of kPoints values per beacon: beacon 2 at point 5 is entry 2 * 20000 + 5 =
        // 40005.
        std::vector<int8_t> mu(size_t(kPoints) * kBeacons);
        for (int j = 0; j < kBeacons; ++j) {
            for (int i = 0; i < kPoints; ++i) {
                const double d
                    = std::hypot(points[2 * i] - beaconXY[2 * j], points[2 * i + 1] - beaconXY[2 * j + 1]);
                // Path loss of 20 dB per decade from -59 dBm at 1 m: 10 m gives -79 before the
                // noise. Distances under 1 m count as 1 m, which also keeps log10 away from zero.
                const double rssi = -59 - 20 * std::log10(std::max(d, 1.0)) + shadow(rng);
                mu[size_t(j) * kPoints + i] = int8_t(std::clamp<long>(std::lround(rssi), -(kLutRows - 1), 0));
            }
        }
        std::vector<float> lutDet(kLutRows), lutMiss(kLutRows);
        for (int k = 0; k < kLutRows; ++k) {
            // A logistic curve in signal loss: row 92 gives 0.5, row 0 is held at 0.98 and row 127
            // at 0.02. Without the clamp, p could come so close to 0 or 1 that its logarithms grow
            // huge.
            const double p = std::clamp(1 / (1 + std::exp((k - 92.0) / 3.0)), 0.02, 0.98);
            // Rounded to a multiple of 1/4096, which a float holds exactly: log(0.5) becomes
            // -2839/4096, about -0.69312.
            lutDet[size_t(k)] = float(std::round(std::log(p) * 4096) / 4096);
            lutMiss[size_t(k)] = float(std::round(std::log(1 - p) * 4096) / 4096);
        }
        // The full tables are the LUT expanded through mu, so both variants hold the same value
        // for a given beacon and point and differ only in how it is looked up.
        std::vector<float> logdet(mu.size()), logmiss(mu.size());
        for (size_t p = 0; p < mu.size(); ++p) {
            logdet[p] = lutDet[size_t(-mu[p])];
            logmiss[p] = lutMiss[size_t(-mu[p])];
        }
        // Compressed rows: the neighbours of point i are entries indptr[i] up to, but not
        // including, indptr[i + 1]. The leading 0 makes that hold for the first point, and the
        // array ends with kPoints + 1 entries.
        std::vector<uint32_t> indptr { 0 }, indices;
        std::vector<float> data;
        for (int i = 0; i < kPoints; ++i) {
            const int x = i % 200, y = i / 200;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || x + dx >= 200 || y + dy < 0 || y + dy >= 100)
                        continue;
                    indices.push_back(uint32_t((y + dy) * 200 + x + dx));
                    // An inner point's row sums to 0.5 + 8 * 0.0625 = 1. A corner keeps 4 entries
                    // and sums to 0.6875, as border rows are not rescaled.
                    data.push_back(dx == 0 && dy == 0 ? 0.5f : 0.0625f);
                }
            }
            indptr.push_back(uint32_t(indices.size()));
        }
        LocalizerMeta meta;
        meta.version = QStringLiteral("bench");
        meta.building = QStringLiteral("B1");
        meta.origin = { 11.57, 48.15 };
        meta.levels = { { QStringLiteral("B1.L0"), 0, std::nullopt, 0.0 } };
        meta.nPoints = kPoints;
        meta.nBeacons = kBeacons;
        for (int j = 0; j < kBeacons; ++j)
            meta.beacons.append(QStringLiteral("7:%1").arg(j));
        // The names and the row count must match the two LUT files written at the end of this
        // lambda.
        meta.lut = LocalizerMeta::LUT { { QStringLiteral("lut_det.f32"), QStringLiteral("lut_miss.f32") },
            std::nullopt, kLutRows };
        QFile metaFile(d.filePath(QStringLiteral("meta.json")));
        if (!metaFile.open(QIODevice::WriteOnly))
            qFatal("cannot write meta.json");
        metaFile.write(meta.encode());
        metaFile.close();
        writeArray(d, QStringLiteral("points.f32"), points);
        writeArray(d, QStringLiteral("level.u8"), std::vector<uint8_t>(kPoints, 0));
        writeArray(d, QStringLiteral("mu.i8"), mu);
        writeArray(d, QStringLiteral("T_indptr.u32"), indptr);
        writeArray(d, QStringLiteral("T_indices.u32"), indices);
        writeArray(d, QStringLiteral("T_data.f32"), data);
        // Both forms go to disk so that one directory serves the preferLUT and the full-table
        // runs.
        writeArray(d, QStringLiteral("logdet.f32"), logdet);
        writeArray(d, QStringLiteral("logmiss.f32"), logmiss);
        writeArray(d, QStringLiteral("lut_det.f32"), lutDet);
        writeArray(d, QStringLiteral("lut_miss.f32"), lutMiss);
        return true;
    }();
    (void)written;
    // Kept in a static because the function returns a reference, and path() returns a temporary.
    static const QString path = dir.path();
    return path;
}

LocalizerBundle::Ptr loadOrDie(bool preferLUT)
{
    // The first call also writes the bundle, so callers do this before their timed loop.
    auto result = LocalizerBundle::load(bundleDirectory(), preferLUT);
    if (!result.bundle)
        qFatal("bench bundle: %s", qPrintable(result.error->description()));
    return result.bundle;
}

void BM_LocalizerStep(benchmark::State &state)
{
    // Argument 0 runs on the full tables, 1 on the LUT.
    const bool lut = state.range(0) != 0;
    PositioningEngine engine(loadOrDie(lut));
    std::mt19937 rng(3);
    // Windows are made before the loop and used in turn, so drawing random readings is not timed.
    std::vector<std::vector<BeaconReading>> windows(16);
    for (auto &window : windows) {
        for (int r = 0; r < 20; ++r)
            window.emplace_back(7, int(rng() % kBeacons), -55.0 - double(rng() % 40));
    }
    size_t w = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.step(windows[w++ % windows.size()]));
    }
    state.SetLabel(lut ? "LUT" : "full tables");
}
BENCHMARK(BM_LocalizerStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BundleLoad(benchmark::State &state)
{
    const bool lut = state.range(0) != 0;
    // Writes the files ahead of the loop; otherwise the first iteration would pay for generating
    // them.
    bundleDirectory();
    for (auto _ : state) {
        auto result = LocalizerBundle::load(bundleDirectory(), lut);
        // Checks the variant as well, so that a load that fell back to the other form is not timed
        // under the wrong label.
        if (!result.bundle || result.bundle->usesLUT() != lut) {
            state.SkipWithError("bundle did not load as asked");
            break;
        }
        benchmark::DoNotOptimize(result.bundle);
    }
    state.SetLabel(lut ? "LUT" : "full tables");
}
BENCHMARK(BM_BundleLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Rounds to a number of decimals, which bounds the digits in the JSON: round(0.123456, 4) gives
// 0.1235.
double round(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

/// One minute of 25 Hz device motion in the recorder's 15-column layout.
void fillMotion(ChunkBuffer &buffer)
{
    // Seeded anew on each call, so each fill appends the same 1500 records and the iterations pack
    // equal data.
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0, 1);
    for (int k = 0; k < 60 * 25; ++k) {
        const double t = 1765500000.0 + k * 0.04;
        // The columns add up as 1 time + 4 + 3 + 3 + 3 + 1 accuracy = 15; their order is the
        // layout.
        nlohmann::json record = nlohmann::json::array({ round(t, 3) });
        for (int c = 0; c < 4; ++c)
            record.push_back(round(0.5 * noise(rng), 6)); // attitude quaternion
        for (int c = 0; c < 3; ++c)
            record.push_back(round(0.3 * noise(rng), 4)); // user acceleration, g
        for (int c = 0; c < 3; ++c)
            record.push_back(round(c == 2 ? -1 + 0.01 * noise(rng) : 0.05 * noise(rng), 4)); // gravity, g
        for (int c = 0; c < 3; ++c)
            record.push_back(round(30 * noise(rng), 2)); // magnetic field, µT
        record.push_back(2); // calibration accuracy
        buffer.append("motion", std::move(record));
    }
}

void BM_MotionChunk(benchmark::State &state)
{
    ChunkBuffer buffer;
    int64_t seq = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // Refilling the buffer is kept off the clock, leaving the drain into a chunk as the timed
        // part.
        state.PauseTiming();
        fillMotion(buffer);
        state.ResumeTiming();
        const auto chunk = buffer.drainChunk(QStringLiteral("bench-session"), seq++);
        bytes = size_t(chunk->size());
        benchmark::DoNotOptimize(chunk);
    }
    state.counters["gzip_bytes"] = double(bytes);
}
BENCHMARK(BM_MotionChunk)->Unit(benchmark::kMillisecond);

void BM_GzipMotionJson(benchmark::State &state)
{
    ChunkBuffer buffer;
    fillMotion(buffer);
    const auto all = buffer.drainAll();
    // Serialising happens once, before the loop, so this measures compression alone, unlike the
    // chunk benchmark above.
    const std::string text = nlohmann::json(all).dump();
    const QByteArray json(text.data(), qsizetype(text.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(Gzip::compress(json));
    state.counters["json_bytes"] = double(json.size());
}
BENCHMARK(BM_GzipMotionJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
