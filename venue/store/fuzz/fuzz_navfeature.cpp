// SPDX-License-Identifier: MIT
// Fuzz target: any bytes through the floor-plan GeoJSON reader. Whatever comes out must keep
// the reader's invariants, and the representative point must never read out of range.
#include "venue/store/navfeature.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool readable = false;
    const QList<qvn::NavFeature> features = qvn::NavFeature::parseCollection(bytes, &readable);
    if (!readable && !features.isEmpty())
        std::abort();
    for (const qvn::NavFeature &feature : features) {
        switch (feature.kind) {
        case qvn::NavFeature::Kind::unit:
            if (feature.point || !feature.line.isEmpty())
                std::abort();
            break;
        case qvn::NavFeature::Kind::poi:
            if (!feature.point || !feature.polygons.isEmpty() || !feature.line.isEmpty())
                std::abort();
            break;
        case qvn::NavFeature::Kind::line:
            if (feature.point || !feature.polygons.isEmpty())
                std::abort();
            break;
        }
        (void)feature.center();
    }
    return 0;
}
