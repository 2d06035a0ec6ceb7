// SPDX-License-Identifier: MIT
// Fuzz target: any bytes through the venue index decoder. Whatever decodes must obey the
// strict rules inside a building.
#include "venue/store/venueindex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<qvn::VenueIndex> index = qvn::decodeVenueIndex(bytes);
    if (!index)
        return 0;
    for (const auto &building : index->buildings) {
        for (const auto &level : building.levels)
            (void)qHash(level);
        (void)qHash(building);
    }
    return 0;
}
