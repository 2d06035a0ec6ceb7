// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectorextrusions.h"

#include <QQuickItem>

namespace qvn::vectormap {

/// Draws one fill-extrusion layer: its faces projected for the map's camera as one triangle
/// geometry in view points, back to front. The layer's opacity applies to the layer as a whole:
/// the item renders into a texture of its own (an item layer) that is laid over the map at that
/// opacity, so a block's far faces never show through its near ones. That texture is drawn
/// again on every camera change, so the item covers only the faces' bounds within the view
/// (rounded out to a grid, so it is resized now and then, not on every frame), not the whole
/// map: a building's floor stack fills a fraction of the screen. Takes no input. Main thread;
/// the faces are projected in `updatePolish`, handed to the node in `updatePaintNode`.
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
    /// The map's size, view points: the view the faces are projected into (the item itself
    /// covers only what they draw).
    void setViewSize(const QSizeF &size);
    /// The layer's opacity, 0 to 1.
    void setLayerOpacity(double opacity);
    /// Faces drawn in the last frame (for checks that hidden faces are left out).
    [[nodiscard]] int lastTriangleCount() const { return m_lastTriangles; }

    /// The grid the item's bounds are rounded out to, view points.
    static constexpr double boundsGrid = 64;

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void reproject();

    VectorExtrusions m_extrusions;
    map::MapCamera m_camera;
    QSizeF m_viewSize;
    map::ColoredMesh m_mesh; ///< in view points; the node takes it shifted to the item
    bool m_meshFresh = false;
    int m_lastTriangles = 0;
    bool m_layerOn = false;
};

} // namespace qvn::vectormap
