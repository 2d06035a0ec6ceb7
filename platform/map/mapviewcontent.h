// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapannotation.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapmesh.h"
#include "platform/map/mapoverlay.h"
#include "platform/map/polygontessellator.h"

#include <QList>
#include <QRectF>
#include <QSGGeometry>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace qvn::map {

/// Geometry of one level, ready for a scene-graph node: premultiplied vertex colours. `parts`
/// (when filled) gives each overlay's run of indices and the local-unit rectangle it draws in,
/// so a view can leave out what lies outside it; runs follow each other in drawing order.
struct ColoredMesh
{
    struct Part
    {
        QRectF bounds; ///< local units, normalised; may be zero wide or high
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };
    std::vector<QSGGeometry::ColoredPoint2D> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Part> parts;
};

/// What a map view shows, without the view: overlays by level (in local units around one origin,
/// fills triangulated once when added), annotations, and the hit tests of both. The map view
/// draws it; tests and benchmarks use it headless.
///
/// Local units: (mercator − origin) × `unitsPerMercator`, one unit per point at zoom 22, so
/// float vertices within a few hundred kilometres of the origin stay finer than a millimetre.
/// The origin is the first point of the first overlay added. Revisions count changes so the view
/// rebuilds only what changed. Main thread (or the render thread while the main thread waits).
class MapViewContent
{
public:
    static constexpr double unitsPerMercator = 256.0 * 4194304.0; // 256 × 2^22

    /// Adds an overlay on top of its level; 0 (and `problem` set) when it has nothing drawable:
    /// a polygon whose outer ring has fewer than three points, a polyline with fewer than two,
    /// or a non-finite coordinate anywhere. Polygon holes with fewer than three points are dropped.
    MapOverlayId addOverlay(const MapOverlay &overlay, MapOverlayLevel level, const char **problem = nullptr);
    bool removeOverlay(MapOverlayId id);
    /// Gives overlay `id` a new look, rings and order, in its level and keeping its id. When the
    /// rings are the ones it has, its fill is not cut again (a restyled layer costs no
    /// triangulation). False (nothing changes) when there is no such overlay or the new one is
    /// unusable (`problem` set then, as for addOverlay).
    bool replaceOverlay(MapOverlayId id, const MapOverlay &overlay, const char **problem = nullptr);
    [[nodiscard]] int overlayCount() const;
    /// See MapView::overlaysAt; `camera` gives the point's coordinate and the points per unit.
    [[nodiscard]] QList<MapOverlayId> overlaysAt(QPointF point, const MapCamera &camera) const;

    [[nodiscard]] MercatorPoint origin() const { return m_origin.value_or(MercatorPoint {}); }
    [[nodiscard]] QPointF toLocal(MapCoordinate coordinate) const;
    [[nodiscard]] long long revision(MapOverlayLevel level) const { return m_levels[index(level)].revision; }
    /// Grows whenever any level's overlays change.
    [[nodiscard]] long long overlayRevision() const
    {
        return m_levels[0].revision + m_levels[1].revision + m_levels[2].revision;
    }
    [[nodiscard]] long long triangulationCount() const { return m_tessellator.count(); }

    /// The level's fills in drawing order.
    void buildFills(MapOverlayLevel level, ColoredMesh &out) const;
    /// The level's outlines and lines, extruded for `unitsPerPoint` local units per view point
    /// and thinned to `strokeTolerance` points; hairlines left out.
    void buildStrokes(MapOverlayLevel level, double unitsPerPoint, ColoredMesh &out) const;
    /// View points a stroke may stray from its points (a third of a pixel on a 3× screen).
    static constexpr double strokeTolerance = 0.1;
    /// The level's hairlines as line segments (index pairs): solid outlines and lines at most
    /// `hairlineWidth` points wide, drawn one pixel wide whatever the zoom. Two thousand room
    /// outlines as extruded quads cost the software rasteriser more than everything else on
    /// the floor; as lines they cost little and need no rebuilding when the zoom changes.
    void buildHairlines(MapOverlayLevel level, ColoredMesh &out) const;
    static constexpr double hairlineWidth = 1.0;

    /// Adds an annotation; 0 when its coordinate is not finite.
    MapAnnotationId addAnnotation(const MapAnnotation &annotation);
    bool updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation);
    bool moveAnnotation(MapAnnotationId id, MapCoordinate coordinate);
    bool removeAnnotation(MapAnnotationId id);
    [[nodiscard]] std::optional<MapAnnotation> annotation(MapAnnotationId id) const;
    /// Drawing order: lowest z first, equal z in the order of adding.
    [[nodiscard]] QList<MapAnnotationId> annotationOrder() const;
    [[nodiscard]] std::optional<MapAnnotationId> annotationAt(QPointF point, const MapCamera &camera) const;
    /// Where an annotation's picture goes: its centre in view points (nothing when not visible).
    [[nodiscard]] std::optional<QPointF> annotationCentre(
        const MapAnnotation &annotation, const MapCamera &camera) const;
    /// Grows when annotations are added, removed or changed other than by a move.
    [[nodiscard]] long long annotationSetRevision() const { return m_annotationSetRevision; }
    [[nodiscard]] long long annotationMoveRevision() const { return m_annotationMoveRevision; }

private:
    struct StoredOverlay
    {
        MapOverlay overlay;
        QList<QList<QPointF>> local; ///< usable rings in local units
        QRectF bounds; ///< local units
        MapMesh fill;
    };
    /// Drawing order inside a level: the overlay's order, then its id (ids grow, so equal
    /// orders keep the order of adding).
    using OverlayKey = std::pair<double, MapOverlayId>;
    struct Level
    {
        std::map<OverlayKey, StoredOverlay> overlays;
        long long revision = 0;
    };
    static constexpr std::size_t index(MapOverlayLevel level) { return std::size_t(level); }
    [[nodiscard]] static const char *problemWith(const MapOverlay &overlay);
    /// The rings in local units, their bounds and the fill's triangles, from `stored.overlay`.
    void prepare(StoredOverlay &stored);

    std::array<Level, 3> m_levels;
    std::map<MapOverlayId, std::pair<std::size_t, double>> m_keys; ///< level index and order by id
    std::optional<MercatorPoint> m_origin;
    mutable PolygonTessellator m_tessellator;
    MapOverlayId m_nextOverlay = 1;

    std::map<MapAnnotationId, MapAnnotation> m_annotations;
    MapAnnotationId m_nextAnnotation = 1;
    long long m_annotationSetRevision = 0;
    long long m_annotationMoveRevision = 0;
};

} // namespace qvn::map
