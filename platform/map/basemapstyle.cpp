// SPDX-License-Identifier: MIT
#include "platform/map/basemapstyle.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace qvn::map {
namespace {

// Turns base map features into the overlays and name labels of the drawn map. For overlays, each
// polygon or line is first turned into a group-tagged overlay, then the list is walked once per
// group, so what lies on top depends on the group first and on file order second. Labels take a
// separate path over the same features, but share the road class test with the line drawing. No
// call leaves state behind for the next.
enum class Group { Fill, Casing, Line };

struct Drawn
{
    Group group;
    MapOverlay overlay;
};

// An empty result means the polygon is not drawn at all, so a new layer needs a colour here to
// show up.
std::optional<MapColor> fillColor(const BaseMapFeature &f, const BaseMapColors &c)
{
    if (f.layer == u"landcover" || f.layer == u"park")
        return c.park;
    if (f.layer == u"water")
        return c.water;
    if (f.layer == u"building")
        return c.building;
    return std::nullopt;
}

// Decides line width, line colour and label rank alike, so a class added here changes all three.
bool isMajorRoad(const QString &cls)
{
    return cls == u"motorway" || cls == u"trunk" || cls == u"primary" || cls == u"secondary";
}

/// Width in points of a transportation line by class; 0 for classes not drawn.
double roadWidth(const QString &cls)
{
    if (isMajorRoad(cls))
        return 7;
    if (cls == u"tertiary")
        return 5.5;
    if (cls == u"minor" || cls == u"service" || cls == u"pedestrian")
        return 4;
    if (cls == u"path" || cls == u"track")
        return 1.5;
    if (cls == u"rail")
        return 2;
    return 0;
}

// Reads only the first part, so the caller must have skipped features without parts. A road adds
// two entries, its casing and its line; the other kinds drawn add one.
void addLine(const BaseMapFeature &f, const BaseMapColors &c, QList<Drawn> &out)
{
    const QList<MapCoordinate> &points = f.parts.front();
    if (f.layer == u"waterway") {
        out.append({ Group::Line, MapOverlay::polyline(points, c.water, 2.5) });
        return;
    }
    if (f.layer != u"transportation")
        return;
    const double width = roadWidth(f.featureClass);
    // Undrawn classes must stop here: further down, width 0 would still give a casing 2 points
    // wide.
    if (width <= 0)
        return;
    if (f.featureClass == u"rail" || f.featureClass == u"path" || f.featureClass == u"track") {
        // Rail and footpaths are dashed so they read apart from roads at a glance.
        MapOverlay line = MapOverlay::polyline(points, c.roadCasing, width);
        line.dashPattern = f.featureClass == u"rail" ? QList<double> { 6, 4 } : QList<double> { 3, 3 };
        out.append({ Group::Line, line });
        return;
    }
    // Two points wider than the line, so one point shows on each side: a motorway is 7 on a casing
    // of 9.
    MapOverlay casing = MapOverlay::polyline(points, c.roadCasing, width + 2);
    casing.roundCaps = casing.roundJoins = true;
    MapOverlay line = MapOverlay::polyline(points, isMajorRoad(f.featureClass) ? c.majorRoad : c.road, width);
    line.roundCaps = line.roundJoins = true;
    out.append({ Group::Casing, casing });
    out.append({ Group::Line, line });
}

/// Length of a line in local metres (flat-earth per segment: labels need no more).
double lengthM(const QList<MapCoordinate> &points)
{
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Degrees of longitude shrink with the cosine of the segment's mean latitude. At 60° the
        // cosine is 0.5, so 0.01° east is about 557 m while 0.01° north is about 1111 m.
        const double lat = (points[i].latitude + points[i - 1].latitude) / 2 * std::numbers::pi / 180;
        const double dx = (points[i].longitude - points[i - 1].longitude) * std::cos(lat) * 111320.0;
        const double dy = (points[i].latitude - points[i - 1].latitude) * 111132.0;
        total += std::hypot(dx, dy);
    }
    return total;
}

/// The point halfway along a line.
MapCoordinate middleOf(const QList<MapCoordinate> &points)
{
    // With segments of 30 m and 70 m the half is 50 m: the first is walked whole, and the point
    // lies 20/70 along the second.
    const double half = lengthM(points) / 2;
    double walked = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double step = lengthM({ points[i - 1], points[i] });
        // Repeated points give a step of 0, which must not reach the division below.
        if (step > 0 && walked + step >= half) {
            const double t = (half - walked) / step;
            return { points[i - 1].latitude + t * (points[i].latitude - points[i - 1].latitude),
                points[i - 1].longitude + t * (points[i].longitude - points[i - 1].longitude) };
        }
        walked += step;
    }
    // Reached when no segment has any length, such as a line whose points all coincide. The list
    // must not be empty.
    return points.front();
}

/// The land colour under the whole map: its features' bounding box, grown by a tenth on every side.
std::optional<MapOverlay> landUnder(const BaseMap &map, const BaseMapColors &colors)
{
    // Inverted bounds let the first coordinate replace them. Without any coordinate south stays
    // above north, and the check after the loop returns nothing.
    double south = INFINITY, north = -INFINITY, west = INFINITY, east = -INFINITY;
    for (const BaseMapFeature &f : map.features) {
        for (const QList<MapCoordinate> &part : f.parts) {
            for (const MapCoordinate &c : part) {
                south = std::min(south, c.latitude);
                north = std::max(north, c.latitude);
                west = std::min(west, c.longitude);
                east = std::max(east, c.longitude);
            }
        }
    }
    if (!(south <= north) || !(west <= east))
        return std::nullopt;
    // The minimum margin gives a single point or a perfectly straight extent some area. A map 0.5°
    // high grows by 0.05° at each end, one 0.005° high by 0.001°.
    const double dLat = std::max((north - south) / 10, 0.001), dLon = std::max((east - west) / 10, 0.001);
    // Clamped after growing, since the margin itself can pass the limits: a north of 84° with a 2°
    // margin ends at 85°.
    south = std::max(south - dLat, -85.0);
    north = std::min(north + dLat, 85.0);
    west = std::max(west - dLon, -180.0);
    east = std::min(east + dLon, 180.0);
    return MapOverlay::polygon({ { { south, west }, { south, east }, { north, east }, { north, west } } },
        colors.land, MapColor {}, 0);
}

} // namespace

bool BaseMapStyle::showsPointOfInterest(const QString &featureClass)
{
    // Built on the first call and only read afterwards; C++ makes that initialisation safe across
    // threads.
    static const QSet<QString> shown { QStringLiteral("bus"), QStringLiteral("railway"),
        QStringLiteral("tram"), QStringLiteral("ferry"), QStringLiteral("park"), QStringLiteral("cafe"),
        QStringLiteral("restaurant"), QStringLiteral("college") };
    return shown.contains(featureClass);
}

QList<MapOverlay> BaseMapStyle::overlays(const BaseMap &map, const BaseMapColors &colors)
{
    QList<Drawn> drawn;
    for (const BaseMapFeature &f : map.features) {
        if (f.parts.isEmpty())
            continue;
        if (f.geometry == BaseMapFeature::Geometry::Polygon) {
            if (const std::optional<MapColor> fill = fillColor(f, colors))
                drawn.append({ Group::Fill, MapOverlay::polygon(f.parts, *fill, MapColor {}, 0) });
        } else if (f.geometry == BaseMapFeature::Geometry::Line) {
            addLine(f, colors, drawn);
        }
    }
    QList<MapOverlay> out;
    out.reserve(drawn.size() + 1);
    if (const std::optional<MapOverlay> land = landUnder(map, colors))
        out.append(*land);
    // In plain file order, the casing of a later road would cut across the line of an earlier one
    // at a crossing.
    for (Group group : { Group::Fill, Group::Casing, Group::Line }) {
        for (const Drawn &d : drawn) {
            if (d.group == group)
                out.append(d.overlay);
        }
    }
    return out;
}

QList<BaseMapLabel> BaseMapStyle::labels(const BaseMap &map)
{
    QList<BaseMapLabel> out;
    // The indices hold because labels are only appended or replaced in place until the final sort.
    QHash<QString, std::pair<qsizetype, double>> roads; // name → (index in out, line length)
    for (const BaseMapFeature &f : map.features) {
        if (f.name.isEmpty() || f.parts.isEmpty())
            continue;
        if (f.layer == u"poi" && f.geometry == BaseMapFeature::Geometry::Point) {
            if (showsPointOfInterest(f.featureClass))
                out.append({ f.parts.front().front(), f.name, true, 0, {} });
            continue;
        }
        if (f.layer != u"transportation_name" || f.geometry != BaseMapFeature::Geometry::Line)
            continue;
        const double length = lengthM(f.parts.front());
        const BaseMapLabel label { middleOf(f.parts.front()), f.name, false,
            isMajorRoad(f.featureClass) ? 1 : 2, f.parts.front() };
        const auto known = roads.constFind(f.name);
        if (known == roads.constEnd()) {
            // The index must be taken before the append, while the size still equals the new
            // label's position.
            roads.insert(f.name, { out.size(), length });
            out.append(label);
        } else if (length > known->second) {
            // The longer piece replaces the whole label, rank included, but keeps the first one's
            // position. After 120 m, a 300 m piece wins; one of equal length does not.
            out[known->first] = label;
            roads[f.name].second = length;
        }
    }
    // Must come last, as it makes the stored indices stale. Stability keeps file order within a
    // rank.
    std::stable_sort(
        out.begin(), out.end(), [](const BaseMapLabel &a, const BaseMapLabel &b) { return a.rank < b.rank; });
    return out;
}

} // namespace qvn::map
