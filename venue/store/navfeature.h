// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A ring of positions exactly as a file gives it (GeoJSON rings repeat their first point).
using NavRing = QList<NavLonLat>;
/// Ring 0 is the outer boundary, further rings are holes.
using NavPolygon = QList<NavRing>;

/// One feature of a floor plan: a room or other area (`unit`, polygons), a point of interest
/// (`poi`, one point) or a line (`line`, a polyline). Plain value; positions in degrees.
///
/// Invariants kept by the reader: a unit has no point and an empty line; a poi has a point,
/// no polygons and an empty line; a line has no polygons and no point. A unit's polygon list
/// may be empty and a polygon may hold empty rings (nothing is closed, reoriented or checked).
struct NavFeature
{
    enum class Kind { unit, poi, line };

    QString id;
    Kind kind = Kind::unit;
    QList<NavPolygon> polygons;
    std::optional<NavLonLat> point;
    QList<NavLonLat> line;
    std::optional<QString> name;
    std::optional<QString> code;
    QString typeKey = QStringLiteral("other"); ///< room-type key; a poi's own kind when the file gives one
    std::optional<QString> lineKind;
    std::optional<qint64> seats;
    std::optional<double> areaM2; ///< square metres, as the file states it
    std::optional<QString> useType;

    /// Reads a GeoJSON FeatureCollection (one floor file or the building footprints) into its
    /// features in document order. Never fails: bytes that are not JSON, a top level that is
    /// not a non-empty object, or a "features" member that is not an array of objects give an
    /// empty list; a feature that cannot be used is skipped. Pure; safe on any thread.
    /// `readable`, when given, tells whether the bytes were a usable collection at all, so a
    /// caller can tell a broken file from a floor without features.
    [[nodiscard]] static QList<NavFeature> parseCollection(const QByteArray &bytes, bool *readable = nullptr);

    /// The representative point: `point`; else the centroid of the outer ring with most points
    /// (earlier polygon on ties) when that ring is not empty; else the middle point of `line`;
    /// else nothing.
    [[nodiscard]] std::optional<NavLonLat> center() const;
};

/// Area centroid of a ring taken as stored (a repeated closing point counts): (0,0) for no
/// points, the mean for one or two points or a degenerate ring (|signed area| < 1e-14 deg²).
[[nodiscard]] NavLonLat ringCentroid(const NavRing &ring);

// GeoJSON writing (for shape sources and the sample campus): one Feature object each.
[[nodiscard]] QJsonObject geoJSONPointFeature(const NavLonLat &point, const QJsonObject &properties);
[[nodiscard]] QJsonObject geoJSONLineFeature(const QList<NavLonLat> &line, const QJsonObject &properties);
/// "Polygon" for exactly one polygon, else "MultiPolygon" (empty coordinates for none).
[[nodiscard]] QJsonObject geoJSONPolygonFeature(
    const QList<NavPolygon> &polygons, const QJsonObject &properties);
/// A compact UTF-8 FeatureCollection of the given features.
[[nodiscard]] QByteArray geoJSONFeatureCollectionData(const QList<QJsonObject> &features);

} // namespace qvn
