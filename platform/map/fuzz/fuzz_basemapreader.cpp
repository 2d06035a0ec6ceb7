// SPDX-License-Identifier: MIT
// Base map reader on arbitrary bytes: a map or nothing, never a crash, and every feature it
// gives can be drawn as its contract says.
#include "platform/map/basemapreader.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

bool drawable(const qvn::map::BaseMapFeature &f)
{
    using Geometry = qvn::map::BaseMapFeature::Geometry;
    if (f.layer.isEmpty() || f.parts.isEmpty())
        return false;
    for (const auto &part : f.parts) {
        for (const auto &c : part)
            if (!c.isValid())
                return false;
        if (f.geometry == Geometry::Point && part.size() != 1)
            return false;
        if (f.geometry == Geometry::Line && part.size() < 2)
            return false;
        if (f.geometry == Geometry::Polygon && (part.size() < 4 || part.first() != part.last()))
            return false;
    }
    return f.geometry == Geometry::Polygon || f.parts.size() == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto map = qvn::map::BaseMapReader::read(bytes);
    if (!map)
        return 0;
    if (map->skipped < 0)
        std::abort();
    for (const auto &feature : map->features)
        if (!drawable(feature))
            std::abort();
    return 0;
}
