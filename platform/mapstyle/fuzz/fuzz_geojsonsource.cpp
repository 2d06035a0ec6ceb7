// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a GeoJSON shape source. What comes out must keep the reader's
// promises: positions finite and on the globe, lines of 2 positions or more, rings of 4 or more,
// each feature with the geometry its kind says.
#include "platform/mapstyle/geojsonsource.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace qvn::mapstyle;

namespace {

void check(const StylePoint &p)
{
    if (!(std::fabs(p.x) <= 180 && std::fabs(p.y) <= 90))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const GeoJsonSource source = GeoJsonSource::read(bytes);
    if (!source.readable && !source.features.empty())
        std::abort();
    if (source.errors.size() > 100 || int(source.errors.size()) > source.skippedFeatures + 1)
        std::abort();
    for (const StyleFeature &feature : source.features) {
        const StyleGeometry &g = feature.geometry;
        switch (g.type) {
        case StyleGeometryType::point:
            if (g.points.empty() || !g.lines.empty() || !g.polygons.empty())
                std::abort();
            break;
        case StyleGeometryType::lineString:
            if (g.lines.empty() || !g.points.empty() || !g.polygons.empty())
                std::abort();
            break;
        case StyleGeometryType::polygon:
            if (g.polygons.empty() || !g.points.empty() || !g.lines.empty())
                std::abort();
            break;
        case StyleGeometryType::unknown:
            std::abort();
        }
        for (const StylePoint &p : g.points)
            check(p);
        for (const StyleLine &line : g.lines) {
            if (line.size() < 2)
                std::abort();
            for (const StylePoint &p : line)
                check(p);
        }
        for (const StylePolygon &polygon : g.polygons) {
            if (polygon.empty())
                std::abort();
            for (const StyleLine &ring : polygon) {
                if (ring.size() < 4)
                    std::abort();
                for (const StylePoint &p : ring)
                    check(p);
            }
        }
    }
    return 0;
}
