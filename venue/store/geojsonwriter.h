// SPDX-License-Identifier: MIT
#pragma once

#include "venue/store/navfeature.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <memory>
#include <string_view>

namespace qvn {

/// Writes a compact UTF-8 GeoJSON FeatureCollection straight from values, feature by feature.
/// The map's shape sources are rebuilt on every floor change and hold thousands of rooms;
/// building a QJsonObject per feature first cost more than twice the writing itself.
///
/// The text reads back as the same JSON values as geoJSONFeatureCollectionData over the
/// matching geoJSONPolygonFeature / geoJSONPointFeature / geoJSONLineFeature objects: one
/// polygon gives "Polygon", any other count "MultiPolygon"; a coordinate or number that is not
/// finite is written as null; a lone surrogate in a text is escaped (backslash, u, four hex digits).
/// Properties keep the order they are written in (readers must not depend on key order), and a key written
/// twice is the caller's mistake.
///
/// Use: per feature one `begin…Feature`, its properties, `endFeature`; then `finish` once.
/// Calls out of that order assert. Keys are ASCII. Not thread-safe; one writer per document.
class GeoJSONWriter
{
public:
    GeoJSONWriter();
    ~GeoJSONWriter();
    GeoJSONWriter(const GeoJSONWriter &) = delete;
    GeoJSONWriter &operator=(const GeoJSONWriter &) = delete;

    void beginPolygonFeature(const QList<NavPolygon> &polygons);
    void beginPointFeature(const NavLonLat &point);
    void beginLineFeature(const QList<NavLonLat> &line);

    void textProperty(std::string_view key, QStringView value);
    void numberProperty(std::string_view key, double value);
    void boolProperty(std::string_view key, bool value);

    void endFeature();

    /// The whole collection; the writer is empty afterwards.
    [[nodiscard]] QByteArray finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qvn
