// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylevalue.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

namespace qvn::mapstyle {

/// The three geometry kinds expressions see. Multi-part geometries count as their single kind
/// ("MultiPolygon" is a polygon), so a filter on ["geometry-type"] matches multi-part buildings.
enum class StyleGeometryType : quint8 { unknown, point, lineString, polygon };

/// The kind for a GeoJSON geometry "type" text: "Point"/"MultiPoint", "LineString"/
/// "MultiLineString", "Polygon"/"MultiPolygon"; anything else is `unknown`.
[[nodiscard]] StyleGeometryType styleGeometryTypeFromGeoJson(QStringView type);
/// "Point", "LineString", "Polygon" or "Unknown": what ["geometry-type"] answers.
[[nodiscard]] QString styleGeometryTypeName(StyleGeometryType type);

/// A position in degrees: x is longitude, y latitude (the order GeoJSON writes them).
struct StylePoint
{
    double x = 0;
    double y = 0;
    friend bool operator==(const StylePoint &, const StylePoint &) = default;
};

using StyleLine = std::vector<StylePoint>;
/// Ring 0 is the outer boundary, further rings are holes; rings are kept as the file gives them.
using StylePolygon = std::vector<StyleLine>;

/// The shape of one feature. Exactly one of the lists is filled, as `type` says; multi-part
/// geometries hold several entries.
struct StyleGeometry
{
    StyleGeometryType type = StyleGeometryType::unknown;
    std::vector<StylePoint> points;
    std::vector<StyleLine> lines;
    std::vector<StylePolygon> polygons;
};

/// Feature properties by name, as JSON gave them.
using StyleProperties = QHash<QString, StyleValue>;

/// What an expression reads of a feature: its properties and its geometry kind. Plain value.
struct StyleFeature
{
    StyleValue id; ///< the GeoJSON "id" (text or number), null when absent
    StyleProperties properties;
    StyleGeometry geometry;

    [[nodiscard]] StyleGeometryType geometryType() const { return geometry.type; }
};

} // namespace qvn::mapstyle
