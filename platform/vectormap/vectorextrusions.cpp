// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorextrusions.h"

#include "platform/map/maphittest.h"
#include "platform/map/polygontessellator.h"
#include "platform/map/webmercator.h"
#include "platform/vectormap/vectorpaint.h"
#include "platform/vectormap/vectorprojector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn::vectormap {

using map::MapCamera;
using map::MercatorPoint;
using map::WebMercator;

namespace {

// Turns polygon features into upright blocks and answers two questions about them for a given
// camera: which triangles to draw, and which features lie under a point. build does the work that
// does not depend on the camera, keeping rings and triangulated tops in mercator coordinates.
// project and hits both start from those blocks and share the same rules for finding outward
// normals, dropping walls turned from the eye and rejecting faces with a corner that cannot be
// projected. A change to one of these rules belongs in both, or clicks will no longer match the
// picture.
constexpr double kRadians = std::numbers::pi / 180.0;
/// Local units per mercator unit for triangulating tops (as the view core's content).
constexpr double kUnits = map::MapViewContent::unitsPerMercator;

QSGGeometry::ColoredPoint2D vertex(QPointF p, const map::MapColor &c, float shade)
{
    const float a = std::clamp(c.alpha, 0.0f, 1.0f);
    auto channel = [a, shade](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v * shade, 0.0f, 1.0f) * a * 255.0f));
    };
    QSGGeometry::ColoredPoint2D v;
    v.set(float(p.x()), float(p.y()), channel(c.red), channel(c.green), channel(c.blue),
        static_cast<unsigned char>(std::lround(a * 255.0f)));
    return v;
}

// Shoelace sum; the sign tells which way round the ring runs. The triangle (0,0), (1,0), (0,1)
// gives 0.5, and the reverse order gives -0.5. An empty ring gives 0.
double signedArea(const std::vector<QPointF> &ring)
{
    double sum = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const QPointF &a = ring[i];
        const QPointF &b = ring[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2.0;
}

} // namespace

// Replaces all earlier blocks. Height, base and colour are evaluated here for the given zoom and
// stored, so a zoom that changes them needs another build.
void VectorExtrusions::build(
    const mapstyle::StyleLayer &layer, const std::vector<mapstyle::StyleFeature> &features, double zoom)
{
    m_prisms.clear();
    map::PolygonTessellator tessellator;
    VectorLayerPaint paint(layer, zoom);
    for (std::size_t i = 0; i < features.size(); ++i) {
        const mapstyle::StyleFeature &f = features[i];
        if (f.geometryType() != mapstyle::StyleGeometryType::polygon || !layer.passes(f, zoom))
            continue;
        const double top = paint.number(u"fill-extrusion-height", &f, 0);
        // Keeps base at or below top. A height of 10 with a base of 15 gives 10 for both: such a
        // block has no walls, only its top.
        const double base = std::min(paint.number(u"fill-extrusion-base", &f, 0), top);
        const map::MapColor color = paint.color(u"fill-extrusion-color", &f, map::MapColor::fromRgb(0));
        // A feature skipped here makes no block, so hits cannot find it either.
        if (!color.isVisible())
            continue;
        for (const mapstyle::StylePolygon &polygon : f.geometry.polygons) {
            Prism prism;
            prism.base = base;
            prism.top = top;
            prism.color = color;
            // The index in the full input list, counting the features that were skipped. Polygons
            // of one feature share it, which lets hits report the feature once.
            prism.feature = int(i);
            QList<QList<QPointF>> local;
            for (const mapstyle::StyleLine &ring : polygon) {
                std::vector<MercatorPoint> points;
                for (const mapstyle::StylePoint &p : ring)
                    points.push_back(WebMercator::project({ p.y, p.x }));
                // The ring is treated as closed by wrapping round, so a repeated closing point
                // would only add an edge of zero length.
                if (points.size() > 1 && points.front() == points.back())
                    points.pop_back();
                if (points.size() < 3)
                    continue;
                // Subtracting in double before scaling keeps the numbers small. Each ring is
                // measured from its own first point here and moved to the common origin below.
                QList<QPointF> l;
                for (const MercatorPoint &m : points)
                    l.append({ (m.x - points.front().x) * kUnits, (m.y - points.front().y) * kUnits });
                local.append(l);
                // Appended together with local, so the same index means the same ring in both
                // lists. The points are moved away here, after their last use.
                prism.rings.push_back(std::move(points));
            }
            if (prism.rings.empty())
                continue;
            // Tops are cut around the first point of the outer ring, so float stays precise.
            const MercatorPoint origin = prism.rings.front().front();
            // Adds the offset of each ring's first point from the origin, so that holes sit in the
            // right place within the outer ring. For ring 0 the offset is zero.
            for (qsizetype r = 0; r < local.size(); ++r) {
                const MercatorPoint first = prism.rings[std::size_t(r)].front();
                for (QPointF &p : local[r])
                    p += QPointF((first.x - origin.x) * kUnits, (first.y - origin.y) * kUnits);
            }
            map::MapMesh mesh;
            tessellator.tessellate(local, mesh);
            // The mesh holds x and y in turn. Scaling back and adding the origin gives mercator
            // points again, which project can place for any camera.
            for (std::size_t v = 0; v + 1 < mesh.xy.size(); v += 2)
                prism.topVertices.push_back(
                    { origin.x + double(mesh.xy[v]) / kUnits, origin.y + double(mesh.xy[v + 1]) / kUnits });
            prism.topIndices = std::move(mesh.indices);
            m_prisms.push_back(std::move(prism));
        }
    }
}

namespace {

/// Which edges of `view` the point lies beyond (left 1, right 2, top 4, bottom 8).
unsigned outcode(const QRectF &view, QPointF p)
{
    return unsigned(p.x() < view.left()) | unsigned(p.x() > view.right()) << 1
        | unsigned(p.y() < view.top()) << 2 | unsigned(p.y() > view.bottom()) << 3;
}

} // namespace

// Vertices are written in block order and stay put; only the index spans of whole faces are sorted
// at the end. The output is cleared before the camera check, so an invalid camera gives an empty
// mesh and not the last one.
void VectorExtrusions::project(const MapCamera &camera, map::ColoredMesh &out, FaceOrder order) const
{
    out.vertices.clear();
    out.indices.clear();
    if (!camera.isValid())
        return;
    const VectorProjector p(camera);
    const QPointF eye = p.eyeGround();
    // A face whose corners all lie beyond one edge of the view is not drawn: a software
    // rasteriser still sets up every triangle it is given.
    const QRectF view = QRectF(QPointF(0, 0), camera.viewSize).adjusted(-1, -1, 1, 1);
    // Light from the north-west, turned into view axes with the map.
    const double lx = -std::cos((camera.bearing + 45) * kRadians),
                 ly = -std::sin((camera.bearing + 45) * kRadians);
    std::vector<Face> faces;
    std::vector<std::uint32_t> indices;
    std::vector<QPointF> ground;
    for (const Prism &prism : m_prisms) {
        // Walls.
        for (std::size_t r = 0; r < prism.rings.size(); ++r) {
            const std::vector<MercatorPoint> &ring = prism.rings[r];
            ground.clear();
            for (const MercatorPoint &m : ring)
                ground.push_back(p.ground(m));
            // Outward normals: outer rings and holes run opposite ways round the solid.
            const double sign = (signedArea(ground) > 0 ? 1.0 : -1.0) * (r == 0 ? 1.0 : -1.0);
            for (std::size_t i = 0, n = ground.size(); i < n; ++i) {
                const QPointF a = ground[i], b = ground[(i + 1) % n];
                const QPointF d = b - a;
                const QPointF normal(sign * d.y(), -sign * d.x());
                const QPointF mid = (a + b) / 2.0;
                // Walls are vertical, so the eye's ground point is enough to tell the side. For a
                // square from (0,0) to (10,10) and an eye at (5,50), the edge at y = 10 has normal
                // (0,10) and product 400, so it is kept; the edge at y = 0 gives -500 and is
                // dropped. Edge-on walls and zero-length edges give 0 and are dropped too.
                if (QPointF::dotProduct(normal, eye - mid) <= 0 || prism.top <= prism.base)
                    continue;
                QPointF q[4];
                double depth[4];
                // The corners run round the wall: a and b at the base, then b and a at the top.
                // One failed corner drops the whole wall; nothing is clipped.
                if (!p.project(a, prism.base, q[0], depth[0]) || !p.project(b, prism.base, q[1], depth[1])
                    || !p.project(b, prism.top, q[2], depth[2]) || !p.project(a, prism.top, q[3], depth[3]))
                    continue;
                // A shared bit means all four corners lie beyond the same edge. Codes 1 and 5
                // share the left bit, so such a wall is dropped; codes 1 and 2 share none, as the
                // wall may cross the view.
                if (outcode(view, q[0]) & outcode(view, q[1]) & outcode(view, q[2]) & outcode(view, q[3]))
                    continue;
                const double length = std::hypot(normal.x(), normal.y());
                // Ranges from 0.64 facing away from the light to 0.92 facing it, so walls stay
                // darker than the top, which is drawn at 1.0.
                const float shade
                    = length > 0 ? float(0.78 + 0.14 * (normal.x() * lx + normal.y() * ly) / length) : 0.78f;
                const auto first = std::uint32_t(out.vertices.size());
                for (const QPointF &v : q)
                    out.vertices.push_back(vertex(v, prism.color, shade));
                // Records the span start before the six indices are added below; the other way
                // round, the face would point at its neighbour's triangles.
                faces.push_back(
                    { (depth[0] + depth[1] + depth[2] + depth[3]) / 4.0, std::uint32_t(indices.size()), 6 });
                indices.insert(indices.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
            }
        }
        // Top.
        const auto first = std::uint32_t(out.vertices.size());
        double depthSum = 0;
        bool behind = false;
        // Starts with all four bits set and is narrowed by each corner, so a bit survives only if
        // every corner lies beyond that edge.
        unsigned beyondAll = 15;
        for (const MercatorPoint &m : prism.topVertices) {
            QPointF q;
            double depth = 0;
            if (!p.project(p.ground(m), prism.top, q, depth)) {
                behind = true;
                break;
            }
            depthSum += depth;
            beyondAll &= outcode(view, q);
            out.vertices.push_back(vertex(q, prism.color, 1.0f));
        }
        if (behind || prism.topVertices.empty() || beyondAll != 0) {
            // Takes back the vertices already written for a top that is not drawn. The walls of
            // the block stay.
            out.vertices.resize(first);
            continue;
        }
        faces.push_back({ depthSum / double(prism.topVertices.size()), std::uint32_t(indices.size()),
            std::uint32_t(prism.topIndices.size()) });
        for (std::uint32_t i : prism.topIndices)
            indices.push_back(first + i);
    }
    const bool backToFront = order == FaceOrder::backToFront;
    // Faces at equal depth keep the order in which they were added, so ties do not swap at random
    // from frame to frame.
    std::stable_sort(faces.begin(), faces.end(), [backToFront](const Face &a, const Face &b) {
        return backToFront ? a.depth > b.depth : a.depth < b.depth;
    });
    out.indices.reserve(indices.size());
    // Copies each face's triangles as one run. The index values need no change, since the vertices
    // have not moved.
    for (const Face &f : faces)
        out.indices.insert(out.indices.end(), indices.begin() + f.first, indices.begin() + f.first + f.count);
}

// Tests the point against projected faces without building a mesh. An invalid camera gives an
// empty list.
std::vector<VectorExtrusions::Hit> VectorExtrusions::hits(QPointF point, const MapCamera &camera) const
{
    std::vector<Hit> found;
    if (!camera.isValid())
        return found;
    const VectorProjector p(camera);
    const QPointF eye = p.eyeGround();
    // Keeps one entry per feature with its nearest depth: feature 3 noted at 120 and then at 90
    // stays a single hit at 90.
    auto note = [&found](int feature, double depth) {
        for (Hit &h : found) {
            if (h.feature == feature) {
                h.depth = std::min(h.depth, depth);
                return;
            }
        }
        found.push_back({ feature, depth });
    };
    for (const Prism &prism : m_prisms) {
        // The top face, holes respected.
        QList<QList<QPointF>> top;
        double depthSum = 0;
        int count = 0;
        bool usable = true;
        for (const std::vector<MercatorPoint> &ring : prism.rings) {
            QList<QPointF> projected;
            for (const MercatorPoint &m : ring) {
                QPointF q;
                double depth = 0;
                if (!p.project(p.ground(m), prism.top, q, depth)) {
                    // One corner that cannot be projected rules out the whole top, as in project,
                    // but the walls of the block are still tried below.
                    usable = false;
                    break;
                }
                depthSum += depth;
                ++count;
                projected.append(q);
            }
            if (!usable)
                break;
            top.append(projected);
        }
        if (usable && count > 0 && map::MapHitTest::polygonContains(top, point))
            note(prism.feature, depthSum / count);
        // The walls that face the eye.
        for (std::size_t r = 0; r < prism.rings.size(); ++r) {
            const std::vector<MercatorPoint> &ring = prism.rings[r];
            std::vector<QPointF> ground;
            for (const MercatorPoint &m : ring)
                ground.push_back(p.ground(m));
            const double sign = (signedArea(ground) > 0 ? 1.0 : -1.0) * (r == 0 ? 1.0 : -1.0);
            for (std::size_t i = 0, n = ground.size(); i < n; ++i) {
                const QPointF a = ground[i], b = ground[(i + 1) % n];
                const QPointF d = b - a;
                const QPointF normal(sign * d.y(), -sign * d.x());
                // The same facing test as in project, so a wall that is not drawn cannot be hit.
                if (QPointF::dotProduct(normal, eye - (a + b) / 2.0) <= 0 || prism.top <= prism.base)
                    continue;
                QPointF q[4];
                double depth[4];
                if (!p.project(a, prism.base, q[0], depth[0]) || !p.project(b, prism.base, q[1], depth[1])
                    || !p.project(b, prism.top, q[2], depth[2]) || !p.project(a, prism.top, q[3], depth[3]))
                    continue;
                // The corners already run round the wall in order, so they serve directly as the
                // outline to test.
                if (map::MapHitTest::polygonContains({ { q[0], q[1], q[2], q[3] } }, point))
                    note(prism.feature, (depth[0] + depth[1] + depth[2] + depth[3]) / 4.0);
            }
        }
    }
    // Sorting waits until all blocks are seen, because note may still lower the depth of an
    // earlier entry.
    std::stable_sort(
        found.begin(), found.end(), [](const Hit &a, const Hit &b) { return a.depth < b.depth; });
    return found;
}

} // namespace qvn::vectormap
