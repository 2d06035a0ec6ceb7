// SPDX-License-Identifier: MIT
#include "platform/map/mapannotationitem.h"

#include "platform/map/mapannotationnode.h"
#include "platform/map/mapviewcontent.h"

namespace qvn::map {

MapAnnotationItem::MapAnnotationItem(const MapViewContent &content, QQuickItem *parent)
    : QQuickItem(parent)
    , m_content(content)
{
    setFlag(ItemHasContents);
}

void MapAnnotationItem::setCamera(const MapCamera &camera)
{
    setSize(camera.viewSize);
    if (camera == m_camera)
        return;
    m_camera = camera;
    update();
}

QSGNode *MapAnnotationItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // A node is made only once it can be synced: a texture material without its texture stops
    // the renderer from drawing the frame at all.
    if (!m_camera.isValid())
        return old;
    auto *node = static_cast<MapAnnotationNode *>(old);
    if (!node)
        node = new MapAnnotationNode;
    node->sync(m_content, m_camera, window());
    return node;
}

} // namespace qvn::map
