// SPDX-License-Identifier: MIT
#include "platform/map/mapviewcontent.h"

#include "platform/map/maphittest.h"
#include "platform/map/strokeextruder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

namespace qvn::map {

namespace {

// Measured in view points, so overlaysAt scales it with the zoom: a 2-point line is hit within 1 +
// 4 = 5 points at any zoom.
constexpr double tapTolerance = 4.0; // points beyond a line's half width that still hit it

// True for an empty ring, so an empty hole passes validation and is dropped later by prepare.
bool allFinite(const QList<MapCoordinate> &ring)
{
    return std::all_of(ring.begin(), ring.end(), [](const MapCoordinate &c) { return c.isValid(); });
}

QSGGeometry::ColoredPoint2D vertex(float x, float y, const MapColor &c)
{
    // Colours are premultiplied: each channel is scaled by alpha before rounding, so red 0.5 at
    // alpha 0.5 is stored as 64 (63.75 rounded). Clamping both factors first keeps the product
    // within 0 to 255, which the narrowing cast needs.
    const float a = std::clamp(c.alpha, 0.0f, 1.0f);
    auto channel = [a](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * a * 255.0f));
    };
    QSGGeometry::ColoredPoint2D p;
    p.set(x, y, channel(c.red), channel(c.green), channel(c.blue),
        static_cast<unsigned char>(std::lround(a * 255.0f)));
    return p;
}

void append(const MapMesh &mesh, const MapColor &color, ColoredMesh &out)
{
    // Read before any vertex is pushed: the mesh numbers its vertices from zero, so its indices
    // must be shifted past those already in `out`. With 12 vertices present, index 3 becomes 15.
    const auto base = std::uint32_t(out.vertices.size());
    for (std::size_t i = 0; i + 1 < mesh.xy.size(); i += 2)
        out.vertices.push_back(vertex(mesh.xy[i], mesh.xy[i + 1], color));
    for (std::uint32_t index : mesh.indices)
        out.indices.push_back(base + index);
}

/// Closes the part that began at index `first`, drawn within `bounds`.
void endPart(const QRectF &bounds, std::uint32_t first, ColoredMesh &out)
{
    // An overlay that added no indices gets no part. With `first` at 30 and 42 indices now, the
    // part covers 12 indices from 30.
    const auto end = std::uint32_t(out.indices.size());
    if (end > first)
        out.parts.push_back({ bounds, first, end - first });
}

bool isHairline(const MapOverlay &overlay)
{
    // buildStrokes skips what this accepts and buildHairlines skips the rest, so a stroke is never
    // drawn by both. A dashed line of 1 point or less counts as a stroke, because the hairline
    // segments carry no dashes.
    return overlay.lineWidth <= MapViewContent::hairlineWidth && overlay.dashPattern.isEmpty();
}

QRectF boundsOf(const QList<QList<QPointF>> &rings)
{
    // Inverted infinities let the first point set all four sides. At least one point is needed for
    // a usable rectangle, which problemWith ensures by its check of the first ring.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QList<QPointF> &ring : rings) {
        for (const QPointF &p : ring) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

} // namespace

QPointF MapViewContent::toLocal(MapCoordinate coordinate) const
{
    const MercatorPoint m = WebMercator::project(coordinate);
    // The subtraction is done in double precision; the coordinates are narrowed to float only when
    // vertices are made, by which time they are small near the origin.
    const MercatorPoint o = origin();
    return { (m.x - o.x) * unitsPerMercator, (m.y - o.y) * unitsPerMercator };
}

const char *MapViewContent::problemWith(const MapOverlay &overlay)
{
    const bool polygon = overlay.kind == MapOverlay::Kind::Polygon;
    // The empty test must come first, since front() needs a ring. Only the first ring's size is
    // checked here; short holes are left for prepare to drop.
    if (overlay.rings.isEmpty() || overlay.rings.front().size() < (polygon ? 3 : 2))
        return polygon ? "a polygon's outer ring has fewer than three points"
                       : "a line has fewer than two points";
    for (const QList<MapCoordinate> &ring : overlay.rings) {
        if (!allFinite(ring))
            return "an overlay has a coordinate that is not finite or outside the map";
    }
    if (!std::isfinite(overlay.lineWidth) || overlay.lineWidth < 0)
        return "an overlay's line width is not a finite non-negative number";
    // The order is part of the std::map key, and a NaN there would break the strict ordering the
    // map relies on.
    if (!std::isfinite(overlay.order))
        return "an overlay's order is not finite";
    return nullptr;
}

void MapViewContent::prepare(StoredOverlay &stored)
{
    const MapOverlay &overlay = stored.overlay;
    const bool polygon = overlay.kind == MapOverlay::Kind::Polygon;
    // replaceOverlay calls this on an overlay that already holds geometry, so the old rings and
    // triangles must go first.
    stored.local.clear();
    stored.fill.clear();
    // A polyline uses its first ring only. A polygon's first ring has passed problemWith and is
    // never skipped below, so `local` always begins with the outer ring.
    for (qsizetype r = 0; r < (polygon ? overlay.rings.size() : 1); ++r) {
        const QList<MapCoordinate> &ring = overlay.rings[r];
        if (polygon && ring.size() < 3)
            continue; // a degenerate hole: the polygon is drawn without it
        QList<QPointF> local;
        local.reserve(ring.size());
        for (const MapCoordinate &c : ring)
            local.append(toLocal(c));
        stored.local.append(std::move(local));
    }
    stored.bounds = boundsOf(stored.local);
    // An invisible fill is not triangulated; replaceOverlay does it if the fill becomes visible
    // later.
    if (polygon && overlay.fill.isVisible())
        m_tessellator.tessellate(stored.local, stored.fill);
}

MapOverlayId MapViewContent::addOverlay(
    const MapOverlay &overlay, MapOverlayLevel level, const char **problem)
{
    // Checked before anything changes, so a rejected overlay uses up no id, sets no origin and
    // leaves the revision alone.
    if (const char *why = problemWith(overlay)) {
        if (problem)
            *problem = why;
        return 0;
    }
    // Must be set before prepare, which converts through toLocal. It is then kept, because every
    // stored ring is relative to it and a new origin would displace them all.
    if (!m_origin)
        m_origin = WebMercator::project(overlay.rings.front().front());

    StoredOverlay stored;
    stored.overlay = overlay;
    prepare(stored);
    const MapOverlayId id = m_nextOverlay++;
    Level &l = m_levels[index(level)];
    l.overlays.emplace(OverlayKey(overlay.order, id), std::move(stored));
    // Callers know only the id, so this second index records the level and order needed to rebuild
    // the overlay's key. Both maps must change together.
    m_keys.emplace(id, std::make_pair(index(level), overlay.order));
    ++l.revision;
    return id;
}

bool MapViewContent::replaceOverlay(MapOverlayId id, const MapOverlay &overlay, const char **problem)
{
    const auto key = m_keys.find(id);
    // An unknown id returns false without setting `problem`, unlike an unusable overlay.
    if (key == m_keys.end())
        return false;
    if (const char *why = problemWith(overlay)) {
        if (problem)
            *problem = why;
        return false;
    }
    Level &level = m_levels[key->second.first];
    // The result is used unchecked, which holds as long as `m_keys` carries the same order as the
    // key in the level.
    const auto at = level.overlays.find(OverlayKey(key->second.second, id));
    StoredOverlay &stored = at->second;
    const MapOverlay before = std::exchange(stored.overlay, overlay);
    const bool polygon = overlay.kind == MapOverlay::Kind::Polygon;
    // Does the least work that keeps the triangles right. New rings or a new kind redo everything;
    // a fill that turned invisible is emptied, since buildFills looks only at whether triangles
    // exist; one that turned visible is cut from the rings already stored. A change from one
    // visible colour to another does none of these, as the colour is applied in buildFills.
    if (before.kind != overlay.kind || before.rings != overlay.rings)
        prepare(stored);
    else if (!polygon || !overlay.fill.isVisible())
        stored.fill.clear();
    else if (!before.fill.isVisible())
        m_tessellator.tessellate(stored.local, stored.fill);
    if (overlay.order != before.order) {
        // A map key cannot be changed in place, so the node is taken out, rekeyed and put back,
        // which moves no geometry. Going from order 0 to 2, overlay 7 changes its key from (0, 7)
        // to (2, 7).
        auto node = level.overlays.extract(at);
        node.key() = OverlayKey(overlay.order, id);
        key->second.second = overlay.order;
        level.overlays.insert(std::move(node));
    }
    ++level.revision;
    return true;
}

bool MapViewContent::removeOverlay(MapOverlayId id)
{
    const auto key = m_keys.find(id);
    if (key == m_keys.end())
        return false;
    Level &level = m_levels[key->second.first];
    // Erased first because the key is built from the `m_keys` entry, which the next line destroys.
    level.overlays.erase(OverlayKey(key->second.second, id));
    m_keys.erase(key);
    ++level.revision;
    return true;
}

int MapViewContent::overlayCount() const
{
    int count = 0;
    // Counts all three levels, including the lowest one, which overlaysAt leaves out.
    for (const Level &level : m_levels)
        count += int(level.overlays.size());
    return count;
}

QList<MapOverlayId> MapViewContent::overlaysAt(QPointF point, const MapCamera &camera) const
{
    QList<MapOverlayId> hits;
    if (!camera.isValid())
        return hits;
    const std::optional<MapCoordinate> coordinate = camera.coordinateForPoint(point);
    if (!coordinate)
        return hits;
    // The tap is brought into local units, so the stored rings are tested as they are, without
    // projecting them to the view.
    const QPointF p = toLocal(*coordinate);
    // Local units covered by one view point: 1 at zoom 22, and 4 at zoom 20.
    const double unitsPerPoint = unitsPerMercator / WebMercator::worldSize(camera.zoom);
    // The base map is scenery: it is never the target of a tap.
    for (auto level = m_levels.rbegin(); level != std::prev(m_levels.rend()); ++level) {
        // Walks the keys backwards, so the highest order comes first and, at equal order, the
        // latest id.
        for (auto it = level->overlays.rbegin(); it != level->overlays.rend(); ++it) {
            const StoredOverlay &s = it->second;
            if (s.overlay.kind == MapOverlay::Kind::Polygon) {
                // The rectangle test is cheap and spares most polygons the walk over their rings.
                if (s.bounds.contains(p) && MapHitTest::polygonContains(s.local, p))
                    hits.append(it->first.second);
                continue;
            }
            // At zoom 20 a 2-point line reaches (1 + 4) × 4 = 20 local units.
            const double reach = (s.overlay.lineWidth / 2.0 + tapTolerance) * unitsPerPoint;
            // The bounds are widened by the reach because a straight horizontal or vertical line
            // has a rectangle with no height or width.
            if (s.bounds.adjusted(-reach, -reach, reach, reach).contains(p)
                && MapHitTest::distanceToPolyline(s.local.front(), p) <= reach)
                hits.append(it->first.second);
        }
    }
    return hits;
}

void MapViewContent::buildFills(MapOverlayLevel level, ColoredMesh &out) const
{
    out.vertices.clear();
    out.indices.clear();
    out.parts.clear();
    for (const auto &[id, s] : m_levels[index(level)].overlays) {
        if (!s.fill.isEmpty()) {
            // Taken before the append, so that endPart can tell which indices belong to this
            // overlay.
            const auto first = std::uint32_t(out.indices.size());
            append(s.fill, s.overlay.fill, out);
            endPart(s.bounds, first, out);
        }
    }
}

void MapViewContent::buildStrokes(MapOverlayLevel level, double unitsPerPoint, ColoredMesh &out) const
{
    out.vertices.clear();
    out.indices.clear();
    out.parts.clear();
    MapMesh mesh;
    for (const auto &[id, s] : m_levels[index(level)].overlays) {
        const MapOverlay &o = s.overlay;
        if (!o.stroke.isVisible() || !(o.lineWidth > 0) || isHairline(o))
            continue;
        StrokeStyle style;
        // Widths are given in view points but extruded in local units: at 2 units per point a
        // 3-point line becomes 6 units wide. The result therefore suits one zoom only and must be
        // rebuilt for another.
        style.width = o.lineWidth * unitsPerPoint;
        for (double d : o.dashPattern)
            style.dashPattern.append(d * unitsPerPoint);
        style.roundCaps = o.roundCaps;
        style.roundJoins = o.roundJoins;
        // Wider lines get finer round caps and joins: a width of 3 uses 8 segments, 3.5 uses 16.
        style.roundSegments = o.lineWidth > 3 ? 16 : 8;
        style.tolerance = strokeTolerance * unitsPerPoint;
        style.closed = o.kind == MapOverlay::Kind::Polygon;
        // Cleared per overlay and not per ring, so the outlines of a polygon and its holes end up
        // in one mesh and one part.
        mesh.clear();
        for (const QList<QPointF> &ring : s.local)
            StrokeExtruder::extrude(ring, style, mesh);
        const auto first = std::uint32_t(out.indices.size());
        append(mesh, o.stroke, out);
        // Caps and joins reach half a width beyond the line; a whole width keeps miters too.
        const double reach = style.width;
        endPart(s.bounds.adjusted(-reach, -reach, reach, reach), first, out);
    }
}

void MapViewContent::buildHairlines(MapOverlayLevel level, ColoredMesh &out) const
{
    out.vertices.clear();
    out.indices.clear();
    out.parts.clear();
    for (const auto &[id, s] : m_levels[index(level)].overlays) {
        const MapOverlay &o = s.overlay;
        if (!o.stroke.isVisible() || !(o.lineWidth > 0) || !isHairline(o))
            continue;
        const auto first = std::uint32_t(out.indices.size());
        const bool closed = o.kind == MapOverlay::Kind::Polygon;
        for (const QList<QPointF> &ring : s.local) {
            // Taken anew for each ring, so no segment joins the outer ring to a hole.
            const auto base = std::uint32_t(out.vertices.size());
            for (const QPointF &p : ring)
                out.vertices.push_back(vertex(float(p.x()), float(p.y()), o.stroke));
            const auto n = std::uint32_t(ring.size());
            // Four points at base 10 give the pairs 10-11, 11-12 and 12-13; a polygon adds 13-10
            // below. Writing `i + 1 < n` avoids the unsigned wrap that `n - 1` would have for an
            // empty ring.
            for (std::uint32_t i = 0; i + 1 < n; ++i)
                out.indices.insert(out.indices.end(), { base + i, base + i + 1 });
            if (closed && n > 2)
                out.indices.insert(out.indices.end(), { base + n - 1, base });
        }
        // The bounds are not widened as in buildStrokes, because a hairline has no width in local
        // units.
        endPart(s.bounds, first, out);
    }
}

MapAnnotationId MapViewContent::addAnnotation(const MapAnnotation &annotation)
{
    // A NaN priority would upset the sort in annotationOrder, so non-finite values are refused
    // along with bad coordinates.
    if (!annotation.coordinate.isValid() || !std::isfinite(annotation.zPriority)
        || !std::isfinite(annotation.rotation) || !std::isfinite(annotation.centreOffset.x())
        || !std::isfinite(annotation.centreOffset.y()))
        return 0;
    const MapAnnotationId id = m_nextAnnotation++;
    m_annotations.emplace(id, annotation);
    ++m_annotationSetRevision;
    return id;
}

bool MapViewContent::updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation)
{
    auto it = m_annotations.find(id);
    if (it == m_annotations.end() || !annotation.coordinate.isValid() || !std::isfinite(annotation.zPriority)
        || !std::isfinite(annotation.rotation))
        return false;
    // The id stays, so the annotation keeps its place among those of equal priority.
    it->second = annotation;
    ++m_annotationSetRevision;
    return true;
}

bool MapViewContent::moveAnnotation(MapAnnotationId id, MapCoordinate coordinate)
{
    auto it = m_annotations.find(id);
    if (it == m_annotations.end() || !coordinate.isValid())
        return false;
    // A move to the same place succeeds without raising the revision, so it causes no redraw work.
    if (it->second.coordinate == coordinate)
        return true;
    it->second.coordinate = coordinate;
    // Counted apart from the set revision, so that a move can be told from a change of picture or
    // order.
    ++m_annotationMoveRevision;
    return true;
}

bool MapViewContent::removeAnnotation(MapAnnotationId id)
{
    if (m_annotations.erase(id) == 0)
        return false;
    ++m_annotationSetRevision;
    return true;
}

std::optional<MapAnnotation> MapViewContent::annotation(MapAnnotationId id) const
{
    auto it = m_annotations.find(id);
    if (it == m_annotations.end())
        return std::nullopt;
    return it->second;
}

QList<MapAnnotationId> MapViewContent::annotationOrder() const
{
    QList<MapAnnotationId> order;
    order.reserve(qsizetype(m_annotations.size()));
    for (const auto &[id, a] : m_annotations)
        order.append(id);
    // The ids arrive in ascending order, which is the order of adding, and the stable sort keeps
    // it for equal priorities: ids 1, 2, 3 with priorities 5, 0, 5 come out as 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [this](MapAnnotationId a, MapAnnotationId b) {
        return m_annotations.at(a).zPriority < m_annotations.at(b).zPriority;
    });
    return order;
}

std::optional<QPointF> MapViewContent::annotationCentre(
    const MapAnnotation &annotation, const MapCamera &camera) const
{
    if (!camera.isValid())
        return std::nullopt;
    const std::optional<QPointF> p = camera.pointForCoordinate(annotation.coordinate);
    if (!p)
        return std::nullopt;
    // The offset is added after projection, so it stays the same number of view points at any zoom
    // or bearing.
    return *p + annotation.centreOffset;
}

std::optional<MapAnnotationId> MapViewContent::annotationAt(QPointF point, const MapCamera &camera) const
{
    const QList<MapAnnotationId> order = annotationOrder();
    // Drawing order reversed, so the first hit is the one drawn on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const MapAnnotation &a = m_annotations.at(*it);
        if (!a.enabled || a.image.isNull())
            continue;
        const std::optional<QPointF> centre = annotationCentre(a, camera);
        if (!centre)
            continue;
        // Into the picture's own axes: undo its rotation about the centre.
        const double angle = -a.viewRotation(camera.bearing) * std::numbers::pi / 180.0;
        const QPointF d = point - *centre;
        // For a 40 × 10 picture turned by 90°, a tap 15 points below the centre becomes x = 15, y
        // = 0, which lies within 20 and 5 and hits.
        const double x = d.x() * std::cos(angle) - d.y() * std::sin(angle);
        const double y = d.x() * std::sin(angle) + d.y() * std::cos(angle);
        // Size in points, not pixels: 120 pixels at a device pixel ratio of 3 count as 40.
        const QSizeF size = a.image.deviceIndependentSize();
        if (std::abs(x) <= size.width() / 2.0 && std::abs(y) <= size.height() / 2.0)
            return *it;
    }
    return std::nullopt;
}

} // namespace qvn::map
