// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorextrusionitem.h"

#include "platform/vectormap/logging.h"

#include <QQmlProperty>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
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
    update();
}

void VectorExtrusionItem::setCamera(const map::MapCamera &camera)
{
    if (camera == m_camera)
        return;
    m_camera = camera;
    update();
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
    map::MapCamera camera = m_camera;
    camera.viewSize = size();
    map::ColoredMesh mesh;
    m_extrusions.project(camera, mesh);
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(mesh.vertices.size()), int(mesh.indices.size()));
    if (!mesh.vertices.empty())
        std::memcpy(geometry->vertexData(), mesh.vertices.data(),
            mesh.vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    if (!mesh.indices.empty())
        std::memcpy(geometry->indexData(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    node->markDirty(QSGNode::DirtyGeometry);
    m_lastTriangles = int(mesh.indices.size() / 3);
    return node;
}

} // namespace qvn::vectormap
