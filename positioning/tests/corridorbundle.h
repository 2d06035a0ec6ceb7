// SPDX-License-Identifier: MIT
// A small two-level test building for the fusion engine: a straight corridor (3 points
// wide, 1 m grid) on each level, beacons on the corridor wall every 10 m, stairs at x = 0.
// The signal model is a plain log-distance law, so readings made from it at the true
// position are what the bundle expects there.
#pragma once

#include "positioning/beaconreading.h"
#include "positioning/localizerbundle.h"
#include "positioning/localizermeta.h"
#include "positioning/memorybundlesource.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace qvn::test {

struct CorridorBundle
{
    int lengthM = 40;
    std::vector<int> levelIndexes { 0, 1 }; ///< the level slots in the bundle (gaps allowed)
    QString building = QStringLiteral("T");

    struct Beacon
    {
        QString key;
        double x, y;
        int slot;
    };
    std::vector<Beacon> beacons;

    [[nodiscard]] static double meanRssi(const Beacon &b, double x, double y, int slot)
    {
        const double d = std::max(std::hypot(x - b.x, y - b.y), 0.5);
        return -45 - 22 * std::log10(d) - (b.slot == slot ? 0 : 15);
    }

    [[nodiscard]] LocalizerBundle::Ptr build()
    {
        beacons.clear();
        int minor = 1;
        for (int slot : levelIndexes)
            for (int x = 0; x <= lengthM; x += 10)
                beacons.push_back({ QStringLiteral("7:%1").arg(minor++), double(x), 1.5, slot });
        std::vector<float> points;
        std::vector<uint8_t> level;
        for (int slot : levelIndexes)
            for (int x = 0; x <= lengthM; ++x)
                for (int y = -1; y <= 1; ++y) {
                    points.push_back(float(x));
                    points.push_back(float(y));
                    level.push_back(uint8_t(slot));
                }
        const size_t n = level.size();
        std::vector<int8_t> mu;
        for (const Beacon &b : beacons)
            for (size_t i = 0; i < n; ++i)
                mu.push_back(int8_t(std::clamp(
                    std::round(meanRssi(b, points[2 * i], points[2 * i + 1], level[i])), -127.0, 0.0)));
        std::vector<uint32_t> indptr { 0 }, indices;
        std::vector<float> data;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                const double d
                    = std::hypot(points[2 * i] - points[2 * j], points[2 * i + 1] - points[2 * j + 1]);
                const bool same = level[i] == level[j];
                const bool stairs = !same && points[2 * i] == 0 && points[2 * j] == 0
                    && points[2 * i + 1] == points[2 * j + 1];
                if ((same && d <= 1.5) || stairs) {
                    indices.push_back(uint32_t(j));
                    data.push_back(stairs ? 0.05f : float(std::exp(-d * d / 2)));
                }
            }
            indptr.push_back(uint32_t(indices.size()));
        }
        std::vector<float> det(128), miss(128);
        for (int k = 0; k < 128; ++k) {
            const double p = std::clamp(1.0 / (1.0 + std::exp((k - 90.0) / 3.0)), 0.01, 0.99);
            det[size_t(k)] = float(std::round(std::log(p) * 4096) / 4096);
            miss[size_t(k)] = float(std::round(std::log(1 - p) * 4096) / 4096);
        }
        LocalizerMeta meta;
        meta.version = QStringLiteral("test");
        meta.building = building;
        meta.origin = { 7.4386, 46.9511 };
        for (int slot : levelIndexes)
            meta.levels.append({ slot == 0 ? building + QStringLiteral(".G")
                                           : building + QLatin1Char('.') + QString::number(slot),
                slot, std::nullopt, double(slot) });
        meta.nPoints = int64_t(n);
        meta.nBeacons = int64_t(beacons.size());
        for (const Beacon &b : beacons)
            meta.beacons.append(b.key);
        meta.lut = LocalizerMeta::LUT { { QStringLiteral("lut_det.f32"), QStringLiteral("lut_miss.f32") },
            std::nullopt, 128 };
        MemoryBundleSource s;
        auto bytes = [](const auto &v) {
            return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size() * sizeof(v[0])));
        };
        s.setFile(QStringLiteral("meta.json"), meta.encode());
        s.setFile(QStringLiteral("points.f32"), bytes(points));
        s.setFile(QStringLiteral("level.u8"), bytes(level));
        s.setFile(QStringLiteral("mu.i8"), bytes(mu));
        s.setFile(QStringLiteral("T_indptr.u32"), bytes(indptr));
        s.setFile(QStringLiteral("T_indices.u32"), bytes(indices));
        s.setFile(QStringLiteral("T_data.f32"), bytes(data));
        s.setFile(QStringLiteral("lut_det.f32"), bytes(det));
        s.setFile(QStringLiteral("lut_miss.f32"), bytes(miss));
        return LocalizerBundle::load(s, QStringLiteral("memory"), true).bundle;
    }

    /// The readings a phone at (x, y) on `slot` gets: every beacon whose mean is above
    /// -90 dBm, with seeded fading of `noiseDb`; a phone `gainDb` off the survey phone's gain
    /// hears every mean that much stronger (weaker when negative).
    [[nodiscard]] std::vector<BeaconReading> readings(
        double x, double y, int slot, std::mt19937 &rng, double noiseDb = 2.0, double gainDb = 0) const
    {
        std::normal_distribution<double> fading(0, noiseDb);
        std::vector<BeaconReading> out;
        for (const Beacon &b : beacons) {
            const double m = meanRssi(b, x, y, slot) + gainDb;
            if (m > -90)
                out.push_back({ b.key, std::min(-30.0, std::round(m + fading(rng))) });
        }
        return out;
    }
};

} // namespace qvn::test
