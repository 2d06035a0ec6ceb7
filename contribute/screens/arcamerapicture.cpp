// SPDX-License-Identifier: MIT
#include "contribute/screens/arcamerapicture.h"

#include "contribute/screens/arwalkoverlay.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace qvn {

// Shows an overlay's picture as one textured scene graph node: the overlay's signal merely
// requests a repaint, and updatePaintNode() compares revisions to decide whether to upload.
ARCameraPicture::ARCameraPicture(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt does not call updatePaintNode().
    setFlag(ItemHasContents, true);
}

void ARCameraPicture::setOverlay(ARWalkOverlay *overlay)
{
    if (m_overlay == overlay)
        return;
    // Otherwise the previous overlay would go on requesting repaints.
    disconnect(m_connection);
    m_overlay = overlay;
    if (overlay)
        m_connection = connect(overlay, &ARWalkOverlay::pictureChanged, this, &QQuickItem::update);
    emit overlayChanged();
    update();
}

QSGNode *ARCameraPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (!m_overlay || m_overlay->picture().isNull() || width() <= 0 || height() <= 0) {
        delete node;
        // The texture goes with its node, so a later node must upload even an unchanged revision.
        m_uploaded = -1;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // Lets the node free the texture it replaces.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_uploaded = -1;
    }
    if (m_uploaded != m_overlay->pictureRevision()) {
        node->setTexture(window()->createTextureFromImage(m_overlay->picture()));
        m_uploaded = m_overlay->pictureRevision();
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace qvn

#include "moc_arcamerapicture.cpp"
