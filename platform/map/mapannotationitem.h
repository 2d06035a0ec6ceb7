// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"

#include <QQuickItem>

namespace qvn::map {

class MapViewContent;

/// The annotations of a map view, drawn under the live camera: a child item of the view above
/// its overlays and under its placed items. Main thread; the node is built on the render thread
/// while it waits.
class MapAnnotationItem : public QQuickItem
{
public:
    /// `content` belongs to the view and outlives this item.
    MapAnnotationItem(const MapViewContent &content, QQuickItem *parent);

    void setCamera(const MapCamera &camera);
    /// The annotations changed: the quads are written again on the next frame.
    void annotationsChanged() { update(); }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    const MapViewContent &m_content;
    MapCamera m_camera;
};

} // namespace qvn::map
