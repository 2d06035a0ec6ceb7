// SPDX-License-Identifier: MIT
// Builds random localizer bundles in memory for the tests: one signal model written both
// as full tables and as a LUT, so the two variants must give the same beliefs.
#pragma once

#include "positioning/localizermeta.h"
#include "positioning/memorybundlesource.h"

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace qvn::test {

template <typename T> QByteArray bytesOf(const std::vector<T> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * sizeof(T)));
}

struct BundleBuilder
{
    int n = 40;
    int b = 6;
    int levels = 2;
    int lutSize = 100;
    uint32_t seed = 1;

    LocalizerMeta meta;
    std::vector<float> points;
    std::vector<uint8_t> level;
    std::vector<int8_t> mu;
    std::vector<uint32_t> indptr, indices;
    std::vector<float> data;
    std::vector<float> lutDet, lutMiss; // per row k (mu = -k)
    std::vector<float> logdet, logmiss; // per pair j·n + i, looked up from the LUT

    // Log-probabilities on a 1/4096 grid: both tables then subtract exactly in 32 bits,
    // which is what lets the full and the LUT variant agree to the last bit.
    static float quantised(double v) { return float(std::round(v * 4096.0) / 4096.0); }

    void build()
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        points.clear();
        level.clear();
        mu.clear();
        indptr.clear();
        indices.clear();
        data.clear();
        for (int i = 0; i < n; ++i) {
            points.push_back(float(std::round(unit(rng) * 400) / 8));
            points.push_back(float(std::round(unit(rng) * 240) / 8));
            level.push_back(uint8_t(i % levels));
        }
        for (int j = 0; j < b; ++j)
            for (int i = 0; i < n; ++i)
                mu.push_back(int8_t(-40 - int(unit(rng) * 55)));
        indptr.push_back(0);
        for (int i = 0; i < n; ++i) {
            const int k = 1 + int(unit(rng) * 4);
            for (int e = 0; e < k; ++e) {
                indices.push_back(uint32_t(e == 0 ? i : int(unit(rng) * n)));
                data.push_back(float(0.1 + 0.9 * unit(rng)));
            }
            indptr.push_back(uint32_t(indices.size()));
        }
        lutDet.resize(size_t(lutSize));
        lutMiss.resize(size_t(lutSize));
        for (int k = 0; k < lutSize; ++k) {
            const double p = std::clamp(1.0 / (1.0 + std::exp((k - 85.0) / 4.0)), 0.01, 0.99);
            lutDet[size_t(k)] = quantised(std::log(p));
            lutMiss[size_t(k)] = quantised(std::log(1 - p));
        }
        logdet.resize(mu.size());
        logmiss.resize(mu.size());
        for (size_t p = 0; p < mu.size(); ++p) {
            logdet[p] = lutDet[size_t(-mu[p])];
            logmiss[p] = lutMiss[size_t(-mu[p])];
        }
        meta = LocalizerMeta {};
        meta.version = QStringLiteral("test");
        meta.building = QStringLiteral("B1");
        meta.uuid = QStringLiteral("19370641-142B-227B-ABAE-645ADA3EAC52");
        meta.origin = { 11.57, 48.15 };
        for (int l = 0; l < levels; ++l)
            meta.levels.append({ QStringLiteral("B1.L%1").arg(l), l, std::nullopt, double(l) });
        meta.nPoints = n;
        meta.nBeacons = b;
        for (int j = 0; j < b; ++j)
            meta.beacons.append(QStringLiteral("1:%1").arg(j + 1));
        meta.uniformMix = 0.01;
        meta.lut = LocalizerMeta::LUT { { QStringLiteral("lut_det.f32"), QStringLiteral("lut_miss.f32") },
            QStringLiteral("neg_mu"), lutSize };
    }

    /// The bundle's files: core plus the full tables and/or the LUT.
    [[nodiscard]] MemoryBundleSource source(bool full = true, bool lut = true) const
    {
        MemoryBundleSource s;
        s.setFile(QStringLiteral("meta.json"), meta.encode());
        s.setFile(QStringLiteral("points.f32"), bytesOf(points));
        s.setFile(QStringLiteral("level.u8"), bytesOf(level));
        s.setFile(QStringLiteral("mu.i8"), bytesOf(mu));
        s.setFile(QStringLiteral("T_indptr.u32"), bytesOf(indptr));
        s.setFile(QStringLiteral("T_indices.u32"), bytesOf(indices));
        s.setFile(QStringLiteral("T_data.f32"), bytesOf(data));
        if (full) {
            s.setFile(QStringLiteral("logdet.f32"), bytesOf(logdet));
            s.setFile(QStringLiteral("logmiss.f32"), bytesOf(logmiss));
        }
        if (lut) {
            s.setFile(QStringLiteral("lut_det.f32"), bytesOf(lutDet));
            s.setFile(QStringLiteral("lut_miss.f32"), bytesOf(lutMiss));
        }
        return s;
    }
};

} // namespace qvn::test
