// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navfloorslab.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QList>
#include <optional>

namespace qvn {

/// Pure geometry on longitude/latitude positions shared by the navigation model and the map
/// back ends: areas, label points, the stacked-floor slabs and their footprint, extents and
/// orientation. Rings and polygons are those of `NavFeature` (ring 0 outer, further rings holes).
///
/// Local metres: an equirectangular projection about a reference latitude φ (named per
/// function): 111320·cos φ metres per degree of longitude, 111132 per degree of latitude.
///
/// Points that are not finite or lie off the globe (|lon| > 180, |lat| > 90) are dropped before
/// anything is measured, sorted or keyed: a stray 1e308 in a file never reaches a 64-bit key, a
/// sort or a sum. No state; any thread.
class MapGeometry
{
public:
    struct Span
    {
        NavLonLat centre; ///< middle of the bounding box
        double spanM = 0; ///< larger side of the box in metres about the centre, at least 8
    };

    /// True for a finite position on the globe.
    [[nodiscard]] static bool onGlobe(const NavLonLat &p);

    /// Area of one ring in m²: the shoelace sum over the points projected absolutely about the
    /// mean latitude of the ring's points (a repeated closing point counts); 0 below 3 points.
    [[nodiscard]] static double ringAreaM2(const NavRing &ring);
    /// Sum over the polygons of outer area minus hole areas; not clamped (holes larger than
    /// their outer ring give a negative value).
    [[nodiscard]] static double polygonsAreaM2(const QList<NavPolygon> &polygons);

    /// Even-odd rule: walking edges from each point to the previous one, an edge counts when
    /// exactly one end lies strictly north of p and p lies west of the edge at p's latitude.
    [[nodiscard]] static bool insideRing(const NavRing &ring, const NavLonLat &p);
    /// -1 when p is outside `outer` (or it has fewer than 3 points) or inside a hole (a ring of
    /// `rings` after the first with at least 3 points); else the smallest distance in metres
    /// about p's latitude from p to any edge of any ring of at least 2 points (closing edges
    /// included).
    [[nodiscard]] static double insideEdgeDistanceM(
        const NavRing &outer, const NavPolygon &rings, const NavLonLat &p);
    /// The point of the polygon farthest from its edges, by four passes of 17 × 17 samples over
    /// a shrinking window starting at the outer ring's bounding box; the search starts from the
    /// outer ring's centroid. Nothing without an outer ring of 3 points or without an inside
    /// point (a degenerate ring).
    [[nodiscard]] static std::optional<NavLonLat> polygonLabelPoint(const NavPolygon &polygon);
    /// The label point of the largest polygon (outer minus holes; ties keep the earlier one), or
    /// `fallback` when there is no polygon or it has no label point.
    [[nodiscard]] static NavLonLat largestPolygonLabelPoint(
        const QList<NavPolygon> &polygons, const NavLonLat &fallback);

    /// The slabs of a building's stacked-floors view, bottom to top (levels sorted stably by
    /// vertical order); none with fewer than 2 levels. The current level and all above it are
    /// lifted by 6 m and the current slab is 1.2 times as thick.
    [[nodiscard]] static QList<NavFloorSlab> floorSlabs(
        const QList<VenueIndex::Level> &levels, const std::optional<QString> &currentLevelId);
    /// Base elevations of levels already sorted by vertical order: relative `zM` when all levels
    /// have one, each step is 0.4..12 m and the top is above 1 m; else accumulated storey heights
    /// (3.2 m when absent, clamped to 0.8..12) when the top is above 1 m; else 3.2 m per storey.
    [[nodiscard]] static QList<double> levelBaseElevations(const QList<VenueIndex::Level> &sortedLevels);

    /// Convex hull of the outer rings of a floor's units; points equal to a millionth of a
    /// degree count once. Other kinds and holes are ignored; no units give an empty ring.
    [[nodiscard]] static NavRing floorFootprint(const QList<NavFeature> &features);
    /// Andrew's monotone chain: counter-clockwise from the westmost (then southmost) point, not
    /// closed, collinear points removed. Fewer than 3 points (or a degenerate set) come back as
    /// given.
    [[nodiscard]] static NavRing convexHull(const QList<NavLonLat> &points);
    /// The corners (w,s), (e,s), (e,n), (w,n) of a box [west, south, east, north]; empty unless
    /// exactly four numbers are given.
    [[nodiscard]] static NavRing bboxRing(const std::optional<QList<double>> &box);
    /// Centre and span of the points' bounding box; nothing for no points.
    [[nodiscard]] static std::optional<Span> coordinateSpan(const QList<NavLonLat> &points);
    /// A closed counter-clockwise square of 5 points about the centre, `halfSideM` metres
    /// from it to each side.
    [[nodiscard]] static NavRing squareRing(double lon, double lat, double halfSideM);
    /// The map heading (degrees clockwise from north, 0 <= h < 360, within 90° of north) that
    /// shows the ring's longer side across the screen: the whole-degree turn whose axis-aligned
    /// box is smallest. Nothing for 2 points or fewer.
    [[nodiscard]] static std::optional<double> principalBearing(const NavRing &ring);
};

} // namespace qvn
