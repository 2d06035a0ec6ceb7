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
#include <numbers>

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

void upload(QSGGeometryNode *node, const ColoredMesh &mesh)
{
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(mesh.vertices.size()), int(mesh.indices.size()));
    if (!mesh.vertices.empty())
        std::memcpy(geometry->vertexData(), mesh.vertices.data(),
            mesh.vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    if (!mesh.indices.empty())
        std::memcpy(geometry->indexData(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    // Always blended, never the renderer's opaque pass: that pass tests depth, and every
    // triangle of one node lies at the same depth, so where two overlays of a level overlap
    // (a route line over its casing, a park on the land) the later one would be dropped.
    if (!node->material()->flags().testFlag(QSGMaterial::Blending)) {
        node->material()->setFlag(QSGMaterial::Blending, true);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    node->markDirty(QSGNode::DirtyGeometry);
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
    ColoredMesh mesh;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LevelNodes &nodes = m_levels[i];
        const long long revision = content.revision(levels[i]);
        if (revision != nodes.fillRevision) {
            content.buildFills(levels[i], mesh);
            upload(nodes.fill, mesh);
            content.buildHairlines(levels[i], mesh);
            upload(nodes.hairline, mesh);
            nodes.fillRevision = revision;
        }
        if (revision != nodes.strokeRevision || camera.zoom != nodes.strokeZoom) {
            const double unitsPerPoint
                = MapViewContent::unitsPerMercator / WebMercator::worldSize(camera.zoom);
            content.buildStrokes(levels[i], unitsPerPoint, mesh);
            upload(nodes.stroke, mesh);
            nodes.strokeRevision = revision;
            nodes.strokeZoom = camera.zoom;
            ++strokeBuilds;
        }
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
    QSGGeometry *geometry = m_annotations->geometry();
    if (order.isEmpty()) {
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
    geometry->allocate(int(order.size() * 4), int(order.size() * 6));
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    std::uint32_t *indices = geometry->indexDataAsUInt();
    std::uint32_t quads = 0;
    for (MapAnnotationId id : order) {
        const MapAnnotation a = *content.annotation(id);
        const std::optional<QPointF> centre = content.annotationCentre(a, camera);
        const QRectF uv = m_atlas.textureRect(a.image);
        const std::uint32_t base = quads * 4;
        const std::uint32_t quad[6] = { base, base + 1, base + 2, base + 1, base + 3, base + 2 };
        std::copy(std::begin(quad), std::end(quad), indices + quads * 6);
        ++quads;
        if (!centre || uv.isEmpty()) {
            // Behind the eye of a tilted view, or no picture: an empty quad far outside.
            for (int k = 0; k < 4; ++k)
                vertices[base + k].set(-1e6f, -1e6f, 0, 0);
            continue;
        }
        const QSizeF size = a.image.deviceIndependentSize();
        const double angle = a.viewRotation(camera.bearing) * std::numbers::pi / 180.0;
        const double c = std::cos(angle), s = std::sin(angle);
        const std::array<QPointF, 4> corners = { QPointF(-size.width() / 2, -size.height() / 2),
            QPointF(size.width() / 2, -size.height() / 2), QPointF(-size.width() / 2, size.height() / 2),
            QPointF(size.width() / 2, size.height() / 2) };
        const std::array<QPointF, 4> texture
            = { uv.topLeft(), uv.topRight(), uv.bottomLeft(), uv.bottomRight() };
        for (int k = 0; k < 4; ++k) {
            const QPointF p = corners[k];
            vertices[base + k].set(float(centre->x() + p.x() * c - p.y() * s),
                float(centre->y() + p.x() * s + p.y() * c), float(texture[k].x()), float(texture[k].y()));
        }
    }
    m_annotations->markDirty(QSGNode::DirtyGeometry);
}

} // namespace qvn::map
