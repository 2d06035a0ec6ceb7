// SPDX-License-Identifier: MIT
#include "platform/map/mapgeometrynode.h"

#include "platform/map/mapviewcontent.h"

#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qvn::map {

namespace {

/// Vertex colours with the whole transform applied by the vertex shader. Without the flag the
/// renderer merges the nodes into one batch with the matrix baked into the vertices, which
/// means transforming and uploading every vertex again on each pan frame.
class WholeMatrixColorMaterial : public QSGVertexColorMaterial
{
public:
    WholeMatrixColorMaterial() { setFlag(RequiresFullMatrix); }
};

QSGGeometryNode *makeGeometryNode(QSGGeometry::DrawingMode mode = QSGGeometry::DrawTriangles)
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(
        QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(mode);
    geometry->setLineWidth(1);
    geometry->setVertexDataPattern(QSGGeometry::StaticPattern);
    geometry->setIndexDataPattern(QSGGeometry::StaticPattern);
    node->setGeometry(geometry);
    node->setMaterial(new WholeMatrixColorMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

bool meets(const QRectF &a, const QRectF &b)
{
    // Closed intervals: a level line's bounds are zero high, and QRectF::intersects says no.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

/// Puts the parts of `mesh` that meet `view` (every index without a view or without parts) into
/// the node. `shown` holds the parts put there last time: when they are the same and `changed` is
/// false the node keeps its geometry, so a pan that brings nothing in or out uploads nothing.
/// Returns the number of indices the node draws.
std::size_t upload(QSGGeometryNode *node, const ColoredMesh &mesh, const std::optional<QRectF> &view,
    std::vector<std::uint32_t> &shown, bool changed)
{
    std::vector<std::uint32_t> parts;
    std::size_t indexCount = mesh.indices.size();
    if (view && !mesh.parts.empty()) {
        indexCount = 0;
        for (std::size_t i = 0; i < mesh.parts.size(); ++i) {
            if (meets(mesh.parts[i].bounds, *view)) {
                parts.push_back(std::uint32_t(i));
                indexCount += mesh.parts[i].indexCount;
            }
        }
    } else {
        parts.push_back(std::numeric_limits<std::uint32_t>::max()); // everything
    }
    if (!changed && parts == shown)
        return indexCount;
    shown = std::move(parts);
    QSGGeometry *geometry = node->geometry();
    // What the view leaves out is not drawn at all: a software rasteriser still runs the vertex
    // stage and the set-up of every primitive it is given, on screen or not.
    if (indexCount == 0) {
        // Qt 6.4's renderer never batches a node whose geometry was empty when it came: filled
        // later, it stays undrawn until something else rebuilds the batches. So a node with
        // nothing to draw holds one primitive of zero size, which draws no pixel.
        const int corners = geometry->drawingMode() == QSGGeometry::DrawLines ? 2 : 3;
        geometry->allocate(1, corners);
        geometry->vertexDataAsColoredPoint2D()[0].set(0, 0, 0, 0, 0, 0);
        std::fill_n(geometry->indexDataAsUInt(), corners, 0u);
    } else {
        geometry->allocate(int(mesh.vertices.size()), int(indexCount));
        std::memcpy(geometry->vertexData(), mesh.vertices.data(),
            mesh.vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    }
    std::uint32_t *to = geometry->indexDataAsUInt();
    if (indexCount > 0 && indexCount == mesh.indices.size()) {
        std::memcpy(to, mesh.indices.data(), indexCount * sizeof(std::uint32_t));
    } else if (indexCount > 0) {
        for (std::uint32_t i : shown) {
            const ColoredMesh::Part &part = mesh.parts[i];
            std::memcpy(to, mesh.indices.data() + part.firstIndex, part.indexCount * sizeof(std::uint32_t));
            to += part.indexCount;
        }
    }
    // Always blended, never the renderer's opaque pass: that pass tests depth, and every
    // triangle of one node lies at the same depth, so where two overlays of a level overlap
    // (a route line over its casing, a park on the land) the later one would be dropped.
    if (!node->material()->flags().testFlag(QSGMaterial::Blending)) {
        node->material()->setFlag(QSGMaterial::Blending, true);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return indexCount;
}

/// The local-unit rectangle around what `camera` shows, widened by `margin` points and a little
/// more; nothing when a corner of that lies beyond the horizon (then everything is drawn).
std::optional<QRectF> visibleLocalRect(const MapViewContent &content, const MapCamera &camera, double margin)
{
    const double reach = margin + 32; // points: hairlines, antialiased edges
    const QRectF view = QRectF(QPointF(0, 0), camera.viewSize).adjusted(-reach, -reach, reach, reach);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF corner : { view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight() }) {
        const std::optional<MapCoordinate> c = camera.coordinateForPoint(corner);
        if (!c)
            return std::nullopt;
        const QPointF p = content.toLocal(*c);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return std::nullopt;
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // Rounded out to a grid of 256 points, so that the set of parts in view, and with it the
    // upload, changes only every so many frames of a pan or a turn.
    const double grid = 256 * MapViewContent::unitsPerMercator / WebMercator::worldSize(camera.zoom);
    return QRectF(QPointF(std::floor(minX / grid) * grid, std::floor(minY / grid) * grid),
        QPointF(std::ceil(maxX / grid) * grid, std::ceil(maxY / grid) * grid));
}

constexpr std::array<MapOverlayLevel, 3> levels
    = { MapOverlayLevel::Base, MapOverlayLevel::AboveRoads, MapOverlayLevel::AboveLabels };

} // namespace

MapGeometryNode::MapGeometryNode()
    : m_transform(new QSGTransformNode)
{
    appendChildNode(m_transform);
    for (LevelNodes &level : m_levels) {
        level.fill = makeGeometryNode();
        level.hairline = makeGeometryNode(QSGGeometry::DrawLines);
        level.stroke = makeGeometryNode();
        m_transform->appendChildNode(level.fill);
        m_transform->appendChildNode(level.hairline);
        m_transform->appendChildNode(level.stroke);
    }
}

int MapGeometryNode::sync(const MapViewContent &content, const MapCamera &camera, double margin)
{
    int strokeBuilds = 0;
    if (!camera.isValid())
        return 0;
    QMatrix4x4 toPicture;
    toPicture.translate(float(margin), float(margin));
    const QMatrix4x4 matrix
        = toPicture * camera.localToView(content.origin(), MapViewContent::unitsPerMercator);
    // Setting the same matrix still marks the node dirty, which would draw a kept picture again.
    if (m_transform->matrix() != matrix)
        m_transform->setMatrix(matrix);
    const std::optional<QRectF> view = visibleLocalRect(content, camera, margin);
    m_primitives = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LevelNodes &nodes = m_levels[i];
        const long long revision = content.revision(levels[i]);
        const bool fillsChanged = revision != nodes.fillRevision;
        if (fillsChanged) {
            content.buildFills(levels[i], nodes.fillMesh);
            content.buildHairlines(levels[i], nodes.hairlineMesh);
            nodes.fillRevision = revision;
        }
        m_primitives += upload(nodes.fill, nodes.fillMesh, view, nodes.fillShown, fillsChanged) / 3;
        m_primitives
            += upload(nodes.hairline, nodes.hairlineMesh, view, nodes.hairlineShown, fillsChanged) / 2;
        const bool strokesChanged = revision != nodes.strokeRevision || camera.zoom != nodes.strokeZoom;
        if (strokesChanged) {
            const double unitsPerPoint
                = MapViewContent::unitsPerMercator / WebMercator::worldSize(camera.zoom);
            content.buildStrokes(levels[i], unitsPerPoint, nodes.strokeMesh);
            nodes.strokeRevision = revision;
            nodes.strokeZoom = camera.zoom;
            ++strokeBuilds;
        }
        m_primitives += upload(nodes.stroke, nodes.strokeMesh, view, nodes.strokeShown, strokesChanged) / 3;
    }
    return strokeBuilds;
}

} // namespace qvn::map
