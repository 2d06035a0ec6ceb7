// SPDX-License-Identifier: MIT
// Fusion engine speed at campus size: one scan over 20k points (two levels of 100 × 100,
// 300 beacons, 20 heard) with the samples of one second and the belief shift of the steps
// walked, typical and with every point shifted (the cost of a uniform belief); appending a
// sensor sample to the inbox; a nearest-walkable-point query.
#include "positioning/fusionengine.h"
#include "positioning/fusionsampleinbox.h"
#include "positioning/localizerbundle.h"
#include "positioning/localizermeta.h"
#include "positioning/memorybundlesource.h"
#include "positioning/positioningengine.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace qvn;

namespace {

constexpr int kSide = 100;
constexpr int kLevels = 2;
constexpr int kPoints = kSide * kSide * kLevels;
constexpr int kBeacons = 300;
constexpr int kHeard = 20;
constexpr int kLutRows = 128;
constexpr double kT0 = 1767261600;

struct Campus
{
    LocalizerBundle::Ptr bundle;
    std::vector<std::pair<double, double>> beaconXY;
};

template <typename T> QByteArray bytesOf(const std::vector<T> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * sizeof(T)));
}

const Campus &campus()
{
    static const Campus c = [] {
        Campus out;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> place(0, kSide);
        std::normal_distribution<double> shadow(0, 3);
        std::vector<float> points;
        std::vector<uint8_t> level;
        for (int l = 0; l < kLevels; ++l)
            for (int i = 0; i < kSide * kSide; ++i) {
                points.push_back(float(i % kSide));
                points.push_back(float(i / kSide));
                level.push_back(uint8_t(l));
            }
        for (int j = 0; j < kBeacons; ++j)
            out.beaconXY.emplace_back(place(rng), place(rng));
        std::vector<int8_t> mu(size_t(kPoints) * kBeacons);
        for (int j = 0; j < kBeacons; ++j) {
            const int beaconLevel = j % kLevels;
            for (int i = 0; i < kPoints; ++i) {
                const double d = std::hypot(points[2 * i] - out.beaconXY[size_t(j)].first,
                    points[2 * i + 1] - out.beaconXY[size_t(j)].second);
                const double rssi = -59 - 20 * std::log10(std::max(d, 1.0))
                    - (level[size_t(i)] == beaconLevel ? 0 : 15) + shadow(rng);
                mu[size_t(j) * kPoints + size_t(i)]
                    = int8_t(std::clamp<long>(std::lround(rssi), -(kLutRows - 1), 0));
            }
        }
        std::vector<float> det(kLutRows), miss(kLutRows);
        for (int k = 0; k < kLutRows; ++k) {
            const double p = std::clamp(1 / (1 + std::exp((k - 92.0) / 3.0)), 0.02, 0.98);
            det[size_t(k)] = float(std::round(std::log(p) * 4096) / 4096);
            miss[size_t(k)] = float(std::round(std::log(1 - p) * 4096) / 4096);
        }
        // 3 × 3 neighbourhoods on each level plus stairs in one corner: about 180k entries.
        std::vector<uint32_t> indptr { 0 }, indices;
        std::vector<float> data;
        for (int i = 0; i < kPoints; ++i) {
            const int l = i / (kSide * kSide);
            const int x = i % kSide, y = (i / kSide) % kSide;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || x + dx >= kSide || y + dy < 0 || y + dy >= kSide)
                        continue;
                    indices.push_back(uint32_t(l * kSide * kSide + (y + dy) * kSide + x + dx));
                    data.push_back(dx == 0 && dy == 0 ? 0.6f : 0.05f);
                }
            if (x < 3 && y < 3) {
                indices.push_back(uint32_t((1 - l) * kSide * kSide + y * kSide + x));
                data.push_back(0.05f);
            }
            indptr.push_back(uint32_t(indices.size()));
        }
        LocalizerMeta meta;
        meta.version = QStringLiteral("bench");
        meta.building = QStringLiteral("B");
        meta.origin = { 7.4386, 46.9511 };
        for (int l = 0; l < kLevels; ++l)
            meta.levels.append({ QStringLiteral("B.%1").arg(l), l, std::nullopt, double(l) });
        meta.nPoints = kPoints;
        meta.nBeacons = kBeacons;
        for (int j = 0; j < kBeacons; ++j)
            meta.beacons.append(QStringLiteral("9:%1").arg(j));
        meta.lut = LocalizerMeta::LUT { { QStringLiteral("lut_det.f32"), QStringLiteral("lut_miss.f32") },
            std::nullopt, kLutRows };
        MemoryBundleSource s;
        s.setFile(QStringLiteral("meta.json"), meta.encode());
        s.setFile(QStringLiteral("points.f32"), bytesOf(points));
        s.setFile(QStringLiteral("level.u8"), bytesOf(level));
        s.setFile(QStringLiteral("mu.i8"), bytesOf(mu));
        s.setFile(QStringLiteral("T_indptr.u32"), bytesOf(indptr));
        s.setFile(QStringLiteral("T_indices.u32"), bytesOf(indices));
        s.setFile(QStringLiteral("T_data.f32"), bytesOf(data));
        s.setFile(QStringLiteral("lut_det.f32"), bytesOf(det));
        s.setFile(QStringLiteral("lut_miss.f32"), bytesOf(miss));
        out.bundle = LocalizerBundle::load(s, QStringLiteral("memory"), true).bundle;
        if (!out.bundle)
            qFatal("benchmark bundle does not load");
        return out;
    }();
    return c;
}

/// The 20 strongest beacons at (x, y) on level 0, as one window.
std::vector<BeaconReading> windowAt(double x, double y)
{
    const Campus &c = campus();
    std::vector<std::pair<double, int>> byDistance;
    for (int j = 0; j < kBeacons; j += kLevels)
        byDistance.emplace_back(
            std::hypot(x - c.beaconXY[size_t(j)].first, y - c.beaconXY[size_t(j)].second), j);
    std::sort(byDistance.begin(), byDistance.end());
    std::vector<BeaconReading> out;
    for (int k = 0; k < kHeard; ++k)
        out.push_back({ QStringLiteral("9:%1").arg(byDistance[size_t(k)].second),
            std::round(-59 - 20 * std::log10(std::max(byDistance[size_t(k)].first, 1.0))) });
    return out;
}

/// One second of phone samples while walking east: 25 Hz acceleration, 5 Hz compass.
std::vector<FusionSample> secondOfWalking(double t0)
{
    std::vector<FusionSample> out;
    for (int k = 0; k < 25; ++k) {
        const double t = t0 + k * 0.04;
        out.push_back(FusionSample::accel(t, 1.5 * std::sin(2 * M_PI * 1.8 * t)));
        if (k % 5 == 0)
            out.push_back(FusionSample::heading(t, 90, 10));
    }
    return out;
}

/// Scans along a walk; with `newHearingShift` the localizer is handed another whole dB of
/// hearing offset before every scan (the fusion engine's own setting comes after the step).
void runScans(benchmark::State &state, FusionOptions options, bool newHearingShift = false)
{
    auto owned = std::make_unique<PositioningEngine>(campus().bundle);
    PositioningEngine *localizer = owned.get();
    FusionEngine engine(std::move(owned), options);
    // A walk back and forth along y = 50 keeps every scan moving the belief.
    std::vector<std::vector<BeaconReading>> windows;
    for (int x = 10; x <= 90; x += 1)
        windows.push_back(windowAt(x, 50));
    double t = kT0;
    size_t k = 0;
    for (int warm = 0; warm < 5; ++warm) {
        const auto samples = secondOfWalking(t);
        t += 1;
        engine.addScan(t, windows[k++ % windows.size()], samples);
    }
    int shift = 0;
    for (auto _ : state) {
        const auto samples = secondOfWalking(t);
        t += 1;
        if (newHearingShift)
            localizer->setHearingOffsetDb(-4.0 - double(shift++ % 12));
        benchmark::DoNotOptimize(engine.addScan(t, windows[k++ % windows.size()], samples));
    }
    state.counters["points"] = kPoints;
}

void BM_FusionScan(benchmark::State &state)
{
    runScans(state, FusionOptions {});
}
BENCHMARK(BM_FusionScan)->Unit(benchmark::kMillisecond);

// pdrMinBelief 0 shifts every point, as a uniform belief does: the worst case of the shift.
void BM_FusionScanShiftEveryPoint(benchmark::State &state)
{
    FusionOptions options;
    options.pdrMinBelief = 0;
    runScans(state, options);
}
BENCHMARK(BM_FusionScanShiftEveryPoint)->Unit(benchmark::kMillisecond);

// The worst scan: the hearing offset reaches another whole dB before every scan, so that
// each one spends its full share of building not-heard sums (a gain being learnt moves
// half a dB per window at most, a whole dB every other window).
void BM_FusionScanNewHearingOffset(benchmark::State &state)
{
    runScans(state, FusionOptions {}, true);
}
BENCHMARK(BM_FusionScanNewHearingOffset)->Unit(benchmark::kMillisecond);

// The localizer's step alone with another whole dB of hearing offset before every window.
void BM_LocalizerStepNewHearingOffset(benchmark::State &state)
{
    PositioningEngine engine(campus().bundle);
    const auto window = windowAt(50, 50);
    int k = 0;
    for (auto _ : state) {
        engine.setHearingOffsetDb(-4.0 - double(k++ % 12));
        benchmark::DoNotOptimize(engine.step(window));
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_LocalizerStepNewHearingOffset)->Unit(benchmark::kMillisecond);

void BM_InboxAppend(benchmark::State &state)
{
    FusionSampleInbox inbox(4096);
    double t = kT0;
    for (auto _ : state) {
        t += 0.04;
        benchmark::DoNotOptimize(inbox.append(FusionSample::accel(t, 0.3)));
    }
}
BENCHMARK(BM_InboxAppend);

void BM_WalkableNearest(benchmark::State &state)
{
    const LocalizerBundle &b = *campus().bundle;
    const WalkableIndex index(b.points(), b.level(), 1.0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> place(0, kSide);
    std::vector<std::pair<double, double>> queries(1024);
    for (auto &q : queries)
        q = { place(rng), place(rng) };
    size_t k = 0;
    for (auto _ : state) {
        const auto &q = queries[k++ % queries.size()];
        benchmark::DoNotOptimize(index.nearest(int(k % 2), q.first, q.second, 4.0));
    }
}
BENCHMARK(BM_WalkableNearest);

} // namespace

BENCHMARK_MAIN();
