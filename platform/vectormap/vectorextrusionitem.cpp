// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorextrusionitem.h"

#include "platform/vectormap/logging.h"
#include "platform/vectormap/vectorextrusionnode.h"

#include <QQmlProperty>
#include <QQuickGraphicsConfiguration>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvn::vectormap {

namespace {
bool layerOnly = false;
} // namespace

void VectorExtrusionItem::setLayerOnly(bool only)
{
    layerOnly = only;
}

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

bool VectorExtrusionItem::canDrawDirectly() const
{
    const QQuickWindow *w = window();
    if (layerOnly || !w || w->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    // Straight into a frame without samples the blocks' edges would be jagged; the layer
    // texture has samples of its own. The node's shaders are of the compatibility and ES
    // kind, and it needs a depth buffer.
    const QSurfaceFormat format = w->format();
    return format.samples() > 1 && format.depthBufferSize() > 0
        && format.profile() != QSurfaceFormat::CoreProfile;
}

void VectorExtrusionItem::updatePolish()
{
    m_direct = canDrawDirectly();
    map::MapCamera camera = m_camera;
    camera.viewSize = m_viewSize;
    m_extrusions.project(camera, m_mesh,
        m_direct ? VectorExtrusions::FaceOrder::frontToBack : VectorExtrusions::FaceOrder::backToFront);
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
    applyOpacity();
    // The sync of this frame hands the fresh faces to the node. A camera set while the window
    // animates (after this frame's polish) asks for another polish and clears the freshness,
    // so without this the faces of the last polish of an animation were never drawn.
    update();
}

void VectorExtrusionItem::setLayerOpacity(double opacity)
{
    const double o = std::clamp(opacity, 0.0, 1.0);
    if (o == m_layerOpacity)
        return;
    m_layerOpacity = o;
    applyOpacity();
    update();
}

void VectorExtrusionItem::applyOpacity()
{
    // Drawn directly, the node applies the layer's opacity itself; the item's only hides it.
    setOpacity(m_direct && m_layerOpacity > 0 ? 1.0 : m_layerOpacity);
    // Through the layer, below full opacity the faces are drawn into a texture first and
    // blended as a whole.
    // Only over faces: a layer turned on while the item had no size (the blocks off the view,
    // or none yet) kept drawing nothing once the item grew. The node is made again whenever
    // the layer is switched (`updatePaintNode`): one made outside the layer stayed blank in it.
    const bool layer = !m_direct && m_layerOpacity < 1.0 && width() > 0 && height() > 0;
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
    const QSGNode::NodeType wanted = m_direct ? QSGNode::RenderNodeType : QSGNode::GeometryNodeType;
    if (old && (old->type() != wanted || m_nodeInLayer != m_layerOn)) {
        delete old;
        old = nullptr;
        m_meshFresh = true; // the new node needs the faces, fresh or not
    }
    m_nodeInLayer = m_layerOn;
    if (m_direct)
        return updateDirectNode(static_cast<VectorExtrusionNode *>(old));
    return updateGeometryNode(static_cast<QSGGeometryNode *>(old));
}

VectorExtrusionNode *VectorExtrusionItem::updateDirectNode(VectorExtrusionNode *node)
{
    if (!node)
        node = new VectorExtrusionNode;
    node->setLayerOpacity(float(m_layerOpacity));
    node->setRendererUsesDepth(window()->graphicsConfiguration().isDepthBufferEnabledFor2D());
    if (!m_meshFresh)
        return node;
    m_meshFresh = false;
    std::vector<QSGGeometry::ColoredPoint2D> vertices(m_mesh.vertices.size());
    copyShiftedVertices(vertices.data());
    node->setMesh(std::move(vertices), m_mesh.indices, QRectF(QPointF(0, 0), size()));
    m_lastTriangles = int(m_mesh.indices.size() / 3);
    return node;
}

void VectorExtrusionItem::copyShiftedVertices(QSGGeometry::ColoredPoint2D *to) const
{
    // The faces are in the map's view points; the item starts at its position in the map.
    const auto dx = float(x()), dy = float(y());
    for (QSGGeometry::ColoredPoint2D v : m_mesh.vertices) {
        v.x -= dx;
        v.y -= dy;
        *to++ = v;
    }
}

QSGGeometryNode *VectorExtrusionItem::updateGeometryNode(QSGGeometryNode *node)
{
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
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(m_mesh.vertices.size()), int(m_mesh.indices.size()));
    copyShiftedVertices(geometry->vertexDataAsColoredPoint2D());
    if (!m_mesh.indices.empty())
        std::memcpy(
            geometry->indexData(), m_mesh.indices.data(), m_mesh.indices.size() * sizeof(std::uint32_t));
    node->markDirty(QSGNode::DirtyGeometry);
    m_lastTriangles = int(m_mesh.indices.size() / 3);
    return node;
}

} // namespace qvn::vectormap

#include "moc_vectorextrusionitem.cpp"
