// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"

#include <QByteArray>
#include <optional>

namespace qvn::map {

/// Reads the offline base map, a GeoJSON FeatureCollection whose features carry their
/// source-layer in the property "layer". Outside data: any bytes are safe.
///
/// Nothing when the bytes are not a JSON object of type "FeatureCollection" with a "features"
/// array (a truncated download lands here). Inside a readable collection, a feature that cannot
/// be drawn is skipped and counted, never fatal: no "layer", a geometry other than Point,
/// LineString, Polygon and their Multi forms, a coordinate that is not two finite numbers in the
/// web-mercator band, a line under two points, a ring under four positions or not closed (an
/// outer ring that fails drops its polygon; a failing hole drops only the hole). Stateless.
class BaseMapReader
{
public:
    /// A collection with more features is refused as a whole: far beyond any real base map,
    /// the bound keeps a hostile file's cost in check.
    static constexpr int kMaxFeatures = 500'000;

    [[nodiscard]] static std::optional<BaseMap> read(const QByteArray &bytes);
};

} // namespace qvn::map
