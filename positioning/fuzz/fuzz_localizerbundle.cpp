// SPDX-License-Identifier: MIT
// Fuzz target for the localizer bundle loader. The input packs a whole bundle directory:
//   byte 0: flags (bit 0 = preferLUT)
//   then entries: 1 byte file selector (index into kNames, modulo), 3 bytes length (LE),
//   that many bytes of content (cut short at the end of the input).
// A bundle that loads is stepped once through the localizer, so the engine's reads over
// whatever the loader accepted are exercised as well.
#include "positioning/localizerbundle.h"
#include "positioning/memorybundlesource.h"
#include "positioning/positioningengine.h"

#include <QLoggingCategory>
#include <cstdint>
#include <cstdlib>

namespace {

const char *const kNames[] = { "meta.json", "points.f32", "level.u8", "mu.i8", "T_indptr.u32",
    "T_indices.u32", "T_data.f32", "logdet.f32", "logmiss.f32", "lut_det.f32", "lut_miss.f32" };
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qvn.positioning.warning=false"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const bool preferLUT = data[0] & 1;
    qvn::MemoryBundleSource source;
    size_t pos = 1;
    while (pos + 4 <= size) {
        const char *name = kNames[data[pos] % kNameCount];
        const size_t length
            = size_t(data[pos + 1]) | size_t(data[pos + 2]) << 8 | size_t(data[pos + 3]) << 16;
        pos += 4;
        const size_t take = std::min(length, size - pos);
        source.setFile(QString::fromLatin1(name),
            QByteArray(reinterpret_cast<const char *>(data + pos), qsizetype(take)));
        pos += take;
    }
    const auto result = qvn::LocalizerBundle::load(source, QStringLiteral("fuzz"), preferLUT);
    if (result.bundle == nullptr) {
        if (!result.error)
            std::abort(); // a failed load always names its error
        (void)result.error->description();
        return 0;
    }
    qvn::PositioningEngine engine(result.bundle);
    std::vector<qvn::BeaconReading> readings;
    const auto &beacons = result.bundle->meta().beacons;
    for (int j = 0; j < beacons.size() && j < 4; ++j)
        readings.emplace_back(beacons[j], -60.0 - 7 * j);
    const std::vector<double> weights { 0.5, 1.5 };
    (void)engine.step(readings, weights);
    (void)engine.step({}, {});
    return 0;
}
