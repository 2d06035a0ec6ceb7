// SPDX-License-Identifier: MIT
#include "platform/map/mapnode.h"

#include "platform/map/mapviewcontent.h"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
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
void upload(QSGGeometryNode *node, const ColoredMesh &mesh, const std::optional<QRectF> &view,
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
        return;
    shown = std::move(parts);
    QSGGeometry *geometry = node->geometry();
    // What the view leaves out is not drawn at all: a software rasteriser still runs the vertex
    // stage and the set-up of every primitive it is given, on screen or not.
    const std::size_t vertexCount = indexCount > 0 ? mesh.vertices.size() : 0;
    geometry->allocate(int(vertexCount), int(indexCount));
    if (vertexCount > 0)
        std::memcpy(
            geometry->vertexData(), mesh.vertices.data(), vertexCount * sizeof(QSGGeometry::ColoredPoint2D));
    std::uint32_t *to = geometry->indexDataAsUInt();
    if (indexCount == mesh.indices.size()) {
        if (indexCount > 0)
            std::memcpy(to, mesh.indices.data(), indexCount * sizeof(std::uint32_t));
    } else {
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
}

/// The local-unit rectangle around what `camera` shows, with a margin; nothing when a corner of
/// the view lies beyond the horizon (then everything is drawn).
std::optional<QRectF> visibleLocalRect(const MapViewContent &content, const MapCamera &camera)
{
    constexpr double margin = 32; // points: hairlines, antialiased edges
    const QRectF view = QRectF(QPointF(0, 0), camera.viewSize).adjusted(-margin, -margin, margin, margin);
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

MapNode::MapNode()
    : m_transform(new QSGTransformNode)
    , m_annotations(new QSGGeometryNode)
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
    auto *geometry = new QSGGeometry(
        QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    m_annotations->setGeometry(geometry);
    auto *material = new QSGTextureMaterial;
    material->setFlag(QSGMaterial::Blending); // pictures have transparent parts
    m_annotations->setMaterial(material);
    m_annotations->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    appendChildNode(m_annotations);
}

MapNode::~MapNode()
{
    delete m_texture;
}

int MapNode::sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window)
{
    int strokeBuilds = 0;
    if (!camera.isValid())
        return 0;
    m_transform->setMatrix(camera.localToView(content.origin(), MapViewContent::unitsPerMercator));
    const std::optional<QRectF> view = visibleLocalRect(content, camera);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LevelNodes &nodes = m_levels[i];
        const long long revision = content.revision(levels[i]);
        const bool fillsChanged = revision != nodes.fillRevision;
        if (fillsChanged) {
            content.buildFills(levels[i], nodes.fillMesh);
            content.buildHairlines(levels[i], nodes.hairlineMesh);
            nodes.fillRevision = revision;
        }
        upload(nodes.fill, nodes.fillMesh, view, nodes.fillShown, fillsChanged);
        upload(nodes.hairline, nodes.hairlineMesh, view, nodes.hairlineShown, fillsChanged);
        const bool strokesChanged = revision != nodes.strokeRevision || camera.zoom != nodes.strokeZoom;
        if (strokesChanged) {
            const double unitsPerPoint
                = MapViewContent::unitsPerMercator / WebMercator::worldSize(camera.zoom);
            content.buildStrokes(levels[i], unitsPerPoint, nodes.strokeMesh);
            nodes.strokeRevision = revision;
            nodes.strokeZoom = camera.zoom;
            ++strokeBuilds;
        }
        upload(nodes.stroke, nodes.strokeMesh, view, nodes.strokeShown, strokesChanged);
    }
    syncAnnotations(content, camera, window);
    return strokeBuilds;
}

void MapNode::syncAnnotations(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window)
{
    const QList<MapAnnotationId> order = content.annotationOrder();
    auto *material = static_cast<QSGTextureMaterial *>(m_annotations->material());
    if (content.annotationSetRevision() != m_annotationRevision || !m_texture) {
        m_annotationRevision = content.annotationSetRevision();
        QList<QImage> images;
        images.reserve(order.size());
        for (MapAnnotationId id : order)
            images.append(content.annotation(id)->image);
        m_atlas.build(images);
        delete m_texture;
        // A material without a texture stops the renderer from drawing the frame at all, so a
        // view without annotations gets a transparent pixel.
        QImage atlas = m_atlas.image();
        if (atlas.isNull()) {
            atlas = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            atlas.fill(Qt::transparent);
        }
        m_texture = window->createTextureFromImage(atlas);
        m_texture->setFiltering(QSGTexture::Linear);
        material->setTexture(m_texture);
        m_annotations->markDirty(QSGNode::DirtyMaterial);
    }
    // Quads whose picture lies wholly outside the view are left out.
    struct Quad
    {
        QPointF centre;
        QSizeF size;
        double angle = 0;
        QRectF uv;
    };
    std::vector<Quad> quads;
    quads.reserve(std::size_t(order.size()));
    const QRectF view(QPointF(0, 0), camera.viewSize);
    for (MapAnnotationId id : order) {
        const MapAnnotation a = *content.annotation(id);
        const std::optional<QPointF> centre = content.annotationCentre(a, camera);
        const QRectF uv = m_atlas.textureRect(a.image);
        // Behind the eye of a tilted view, or no picture.
        if (!centre || uv.isEmpty())
            continue;
        const QSizeF size = a.image.deviceIndependentSize();
        const double reach = std::hypot(size.width(), size.height()) / 2;
        if (!meets(QRectF(*centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), view))
            continue;
        quads.push_back({ *centre, size, a.viewRotation(camera.bearing) * std::numbers::pi / 180.0, uv });
    }
    QSGGeometry *geometry = m_annotations->geometry();
    if (quads.empty()) {
        // An empty geometry in this node left the whole frame undrawn (Qt 6.4's renderer);
        // one empty quad far outside the view stands in.
        geometry->allocate(4, 6);
        for (int k = 0; k < 4; ++k)
            geometry->vertexDataAsTexturedPoint2D()[k].set(-1e6f, -1e6f, 0, 0);
        const std::uint32_t quad[6] = { 0, 1, 2, 1, 3, 2 };
        std::copy(std::begin(quad), std::end(quad), geometry->indexDataAsUInt());
        m_annotations->markDirty(QSGNode::DirtyGeometry);
        return;
    }
    geometry->allocate(int(quads.size() * 4), int(quads.size() * 6));
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    std::uint32_t *indices = geometry->indexDataAsUInt();
    for (std::size_t q = 0; q < quads.size(); ++q) {
        const Quad &quad = quads[q];
        const auto base = std::uint32_t(q * 4);
        const std::uint32_t corners6[6] = { base, base + 1, base + 2, base + 1, base + 3, base + 2 };
        std::copy(std::begin(corners6), std::end(corners6), indices + q * 6);
        const double w = quad.size.width() / 2, h = quad.size.height() / 2;
        const double c = std::cos(quad.angle), s = std::sin(quad.angle);
        const std::array<QPointF, 4> corners
            = { QPointF(-w, -h), QPointF(w, -h), QPointF(-w, h), QPointF(w, h) };
        const std::array<QPointF, 4> texture
            = { quad.uv.topLeft(), quad.uv.topRight(), quad.uv.bottomLeft(), quad.uv.bottomRight() };
        for (int k = 0; k < 4; ++k) {
            const QPointF p = corners[k];
            vertices[base + k].set(float(quad.centre.x() + p.x() * c - p.y() * s),
                float(quad.centre.y() + p.x() * s + p.y() * c), float(texture[k].x()), float(texture[k].y()));
        }
    }
    m_annotations->markDirty(QSGNode::DirtyGeometry);
}

} // namespace qvn::map
