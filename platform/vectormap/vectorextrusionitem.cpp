// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorextrusionitem.h"

#include "platform/vectormap/logging.h"

#include <QQmlProperty>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvn::vectormap {

VectorExtrusionItem::VectorExtrusionItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
}

void VectorExtrusionItem::blocksChanged()
{
    reproject();
}

void VectorExtrusionItem::setCamera(const map::MapCamera &camera)
{
    if (camera == m_camera)
        return;
    m_camera = camera;
    reproject();
}

void VectorExtrusionItem::setViewSize(const QSizeF &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    reproject();
}

void VectorExtrusionItem::reproject()
{
    m_meshFresh = false;
    polish();
    update();
}

void VectorExtrusionItem::updatePolish()
{
    map::MapCamera camera = m_camera;
    camera.viewSize = m_viewSize;
    m_extrusions.project(camera, m_mesh);
    m_meshFresh = true;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QSGGeometry::ColoredPoint2D &v : m_mesh.vertices) {
        minX = std::min(minX, double(v.x));
        maxX = std::max(maxX, double(v.x));
        minY = std::min(minY, double(v.y));
        maxY = std::max(maxY, double(v.y));
    }
    const QRectF view(QPointF(0, 0), m_viewSize);
    QRectF bounds;
    if (!m_mesh.vertices.empty() && std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY)
        && std::isfinite(maxY)) {
        // Rounded out by a point for antialiased edges, then to the grid; clipped to the view.
        const double g = boundsGrid;
        bounds = QRectF(QPointF(std::floor((minX - 1) / g) * g, std::floor((minY - 1) / g) * g),
            QPointF(std::ceil((maxX + 1) / g) * g, std::ceil((maxY + 1) / g) * g))
                     .intersected(view);
    }
    setPosition(bounds.topLeft());
    setSize(bounds.size());
}

void VectorExtrusionItem::setLayerOpacity(double opacity)
{
    const double o = std::clamp(opacity, 0.0, 1.0);
    setOpacity(o);
    // Below full opacity the layer is drawn into a texture first and blended as a whole.
    const bool layer = o < 1.0;
    if (layer == m_layerOn)
        return;
    QQmlProperty enabled(this, QStringLiteral("layer.enabled"));
    QQmlProperty samples(this, QStringLiteral("layer.samples"));
    if (!enabled.isValid() || !enabled.write(layer)) {
        qCWarning(lcVectorMap) << "vector map: an extrusion layer cannot be drawn through a texture";
        return;
    }
    if (samples.isValid())
        samples.write(4);
    m_layerOn = layer;
}

QSGNode *VectorExtrusionItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(
            QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
        geometry->setIndexDataPattern(QSGGeometry::StreamPattern);
        node->setGeometry(geometry);
        auto *material = new QSGVertexColorMaterial;
        // Blended, never the renderer's opaque pass: its depth test would drop every face that
        // lies over an earlier one of the same geometry.
        material->setFlag(QSGMaterial::Blending, true);
        node->setMaterial(material);
        node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    }
    if (!m_meshFresh)
        return node; // a polish is on its way; the next frame brings its faces
    m_meshFresh = false;
    const map::ColoredMesh &mesh = m_mesh;
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(mesh.vertices.size()), int(mesh.indices.size()));
    // The faces are in the map's view points; the item starts at its position in the map.
    const auto dx = float(x()), dy = float(y());
    QSGGeometry::ColoredPoint2D *to = geometry->vertexDataAsColoredPoint2D();
    for (QSGGeometry::ColoredPoint2D v : mesh.vertices) {
        v.x -= dx;
        v.y -= dy;
        *to++ = v;
    }
    if (!mesh.indices.empty())
        std::memcpy(geometry->indexData(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    node->markDirty(QSGNode::DirtyGeometry);
    m_lastTriangles = int(mesh.indices.size() / 3);
    return node;
}

} // namespace qvn::vectormap
