// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectorextrusions.h"

#include <QQuickItem>

namespace qvn::vectormap {

/// Draws one fill-extrusion layer: its faces projected for the map's camera as one triangle
/// geometry in view points, back to front. The layer's opacity applies to the layer as a whole:
/// the item renders into a texture of its own (an item layer) that is laid over the map at that
/// opacity, so a block's far faces never show through its near ones. Takes no input. Main
/// thread; the geometry is built in `updatePaintNode` while the main thread waits.
class VectorExtrusionItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit VectorExtrusionItem(QQuickItem *parent = nullptr);

    [[nodiscard]] VectorExtrusions &extrusions() { return m_extrusions; }
    [[nodiscard]] const VectorExtrusions &extrusions() const { return m_extrusions; }
    /// After the blocks changed.
    void blocksChanged();
    void setCamera(const map::MapCamera &camera);
    /// The layer's opacity, 0 to 1.
    void setLayerOpacity(double opacity);
    /// Faces drawn in the last frame (for checks that hidden faces are left out).
    [[nodiscard]] int lastTriangleCount() const { return m_lastTriangles; }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    VectorExtrusions m_extrusions;
    map::MapCamera m_camera;
    int m_lastTriangles = 0;
    bool m_layerOn = false;
};

} // namespace qvn::vectormap
