// SPDX-License-Identifier: MIT
#include "platform/map/mapnode.h"

#include "platform/map/mapviewcontent.h"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>
#include <cstring>

namespace qvn::map {

namespace {

QSGGeometryNode *makeGeometryNode()
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(
        QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setMaterial(new QSGVertexColorMaterial);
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
    node->markDirty(QSGNode::DirtyGeometry);
}

constexpr std::array<MapOverlayLevel, 2> levels
    = { MapOverlayLevel::AboveRoads, MapOverlayLevel::AboveLabels };

} // namespace

MapNode::MapNode()
    : m_transform(new QSGTransformNode)
    , m_annotationRoot(new QSGNode)
{
    appendChildNode(m_transform);
    for (LevelNodes &level : m_levels) {
        level.fill = makeGeometryNode();
        level.stroke = makeGeometryNode();
        m_transform->appendChildNode(level.fill);
        m_transform->appendChildNode(level.stroke);
    }
    appendChildNode(m_annotationRoot);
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
    if (content.annotationSetRevision() != m_annotationRevision) {
        m_annotationRevision = content.annotationSetRevision();
        // Nodes of annotations that are gone are deleted; the rest are put back in drawing order.
        while (QSGNode *child = m_annotationRoot->firstChild())
            m_annotationRoot->removeChildNode(child);
        std::map<quint64, AnnotationNode> kept;
        for (MapAnnotationId id : order) {
            auto it = m_annotations.find(id);
            AnnotationNode node;
            if (it != m_annotations.end()) {
                node = it->second;
                m_annotations.erase(it);
            } else {
                node.transform = new QSGTransformNode;
                node.image = window->createImageNode();
                node.image->setOwnsTexture(true);
                node.image->setFiltering(QSGTexture::Linear);
                node.transform->appendChildNode(node.image);
            }
            const MapAnnotation a = *content.annotation(id);
            if (a.image.cacheKey() != node.imageKey || !node.image->texture()) {
                node.imageKey = a.image.cacheKey();
                QImage image = a.image.isNull() ? QImage(1, 1, QImage::Format_ARGB32_Premultiplied) : a.image;
                if (a.image.isNull())
                    image.fill(Qt::transparent);
                node.image->setTexture(window->createTextureFromImage(image));
            }
            const QSizeF size = a.image.isNull() ? QSizeF() : a.image.deviceIndependentSize();
            node.image->setRect(
                QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()));
            m_annotationRoot->appendChildNode(node.transform);
            kept.emplace(id, node);
        }
        for (auto &[id, node] : m_annotations)
            delete node.transform; // deletes its image node, which owns its texture
        m_annotations = std::move(kept);
    }
    for (const auto &[id, node] : m_annotations) {
        const MapAnnotation a = *content.annotation(id);
        const std::optional<QPointF> centre = content.annotationCentre(a, camera);
        QMatrix4x4 matrix;
        if (centre) {
            matrix.translate(float(centre->x()), float(centre->y()));
            if (a.rotation != 0)
                matrix.rotate(float(a.rotation), 0, 0, 1);
        } else {
            matrix.translate(-1e6f, -1e6f); // behind the eye of a tilted view: not shown
        }
        node.transform->setMatrix(matrix);
    }
}

} // namespace qvn::map
