// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"

#include <QByteArray>
#include <optional>

namespace qvn::map {

/// Reads the offline base map, a GeoJSON FeatureCollection whose features carry their
/// source-layer in the property "layer". Outside data: any bytes are safe. The GeoJSON itself is
/// read by the style engine's reader (mapstyle::GeoJsonSource), the app's one GeoJSON reader,
/// with its caps on positions and nesting.
///
/// Nothing when the bytes are not a JSON object of type "FeatureCollection" with a "features"
/// array (a truncated download lands here). Inside a readable collection, a feature that cannot
/// be drawn is skipped and counted, never fatal: no "layer", an unknown geometry type (a
/// GeometryCollection is read member by member), a line under two usable points, a ring under
/// four positions or not closed (an outer ring that fails drops its polygon; a failing hole
/// drops only the hole). A position that is not two finite numbers on the globe is dropped; a
/// line or ring holding one outside the web-mercator band is dropped whole. Stateless.
class BaseMapReader
{
public:
    /// A collection with more features is refused as a whole: far beyond any real base map,
    /// the bound keeps a hostile file's cost in check.
    static constexpr int kMaxFeatures = 500'000;

    [[nodiscard]] static std::optional<BaseMap> read(const QByteArray &bytes);
};

} // namespace qvn::map
