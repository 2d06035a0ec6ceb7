// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylevalue.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cmath>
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

/// What a source keeps of a shape, whether read from GeoJSON or built from values: a position
/// that is not two finite numbers on the globe (|longitude| ≤ 180, |latitude| ≤ 90) is dropped,
/// a line keeps at least `minLinePositions` positions and a ring `minRingPositions`, a polygon
/// needs its outer ring, and a feature needs at least one part.
namespace StyleShapeRules {
constexpr std::size_t minLinePositions = 2;
constexpr std::size_t minRingPositions = 4;
[[nodiscard]] inline bool isOnGlobe(double longitude, double latitude)
{
    return std::fabs(longitude) <= 180 && std::fabs(latitude) <= 90; // false for NaN too
}
} // namespace StyleShapeRules

/// The shape of one feature. Exactly one of the lists is filled, as `type` says; multi-part
/// geometries hold several entries.
struct StyleGeometry
{
    StyleGeometryType type = StyleGeometryType::unknown;
    std::vector<StylePoint> points;
    std::vector<StyleLine> lines;
    std::vector<StylePolygon> polygons;

    [[nodiscard]] bool isEmpty() const { return points.empty() && lines.empty() && polygons.empty(); }
    friend bool operator==(const StyleGeometry &, const StyleGeometry &) = default;
};

/// Feature properties by name, as JSON gave them: one name once (a later value replaces an
/// earlier one). Kept sorted by name in one array, as a feature has a handful of them: a source
/// of thousands of features then costs one allocation per feature, not a hash table each, and a
/// lookup a few comparisons. Plain value.
class StyleProperties
{
public:
    struct Entry
    {
        QString key;
        StyleValue value;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    class const_iterator
    {
    public:
        const_iterator() = default;
        explicit const_iterator(std::vector<Entry>::const_iterator it)
            : m_it(it)
        {
        }
        [[nodiscard]] const QString &key() const { return m_it->key; }
        [[nodiscard]] const StyleValue &value() const { return m_it->value; }
        const StyleValue &operator*() const { return m_it->value; }
        const StyleValue *operator->() const { return &m_it->value; }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        std::vector<Entry>::const_iterator m_it;
    };

    StyleProperties() = default;
    /// The properties of `entries` in any order; of equal names the last one counts.
    explicit StyleProperties(std::vector<Entry> entries);

    /// Sets `key` to `value`, replacing a value it had.
    void insert(const QString &key, StyleValue value);
    /// The value of `key`, or nothing.
    [[nodiscard]] const StyleValue *find(QStringView key) const;
    [[nodiscard]] StyleValue value(QStringView key) const;
    [[nodiscard]] bool contains(QStringView key) const { return find(key) != nullptr; }
    [[nodiscard]] qsizetype size() const { return qsizetype(m_entries.size()); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    void reserve(qsizetype size) { m_entries.reserve(std::size_t(std::max<qsizetype>(size, 0))); }

    /// In name order.
    [[nodiscard]] const_iterator constBegin() const { return const_iterator(m_entries.cbegin()); }
    [[nodiscard]] const_iterator constEnd() const { return const_iterator(m_entries.cend()); }
    [[nodiscard]] const_iterator constFind(QStringView key) const;

    friend bool operator==(const StyleProperties &, const StyleProperties &) = default;

private:
    [[nodiscard]] std::vector<Entry>::const_iterator lowerBound(QStringView key) const;
    std::vector<Entry> m_entries; ///< sorted by key, keys unique
};

/// What an expression reads of a feature: its properties and its geometry kind. Plain value.
struct StyleFeature
{
    StyleValue id; ///< the GeoJSON "id" (text or number), null when absent
    StyleProperties properties;
    StyleGeometry geometry;

    [[nodiscard]] StyleGeometryType geometryType() const { return geometry.type; }
    friend bool operator==(const StyleFeature &, const StyleFeature &) = default;
};

} // namespace qvn::mapstyle
