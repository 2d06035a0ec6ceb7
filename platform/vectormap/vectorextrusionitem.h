// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectorextrusions.h"

#include <QQuickItem>
#include <QSGGeometry>
#include <vector>

class QSGGeometryNode;

namespace qvn::vectormap {

class VectorExtrusionNode;

/// Draws one fill-extrusion layer: its faces projected for the map's camera as one triangle
/// mesh in view points. The layer's opacity applies to the layer as a whole, so a block's far
/// faces never show through its near ones. In a multisampled OpenGL window (a compatibility or
/// ES context with a depth buffer) a `VectorExtrusionNode` draws the faces front to back
/// straight into the frame, each sample keeping the first face that reaches it; otherwise the
/// item renders back to front into a texture of its own (an item layer, multisampled, so the
/// edges stay smooth in a window without samples) laid over the map at the layer's opacity,
/// which costs a software rasteriser a few milliseconds a frame more. The item covers only the
/// faces' bounds within the view (rounded out to a grid, so it is resized now and then, not on
/// every frame), not the whole map: a building's floor stack fills a fraction of the screen.
/// The layer is on only while the item has a size (faces in view). Takes no input. Main
/// thread; the faces are projected in `updatePolish`, which asks for the sync of the same frame
/// that hands them to the node in `updatePaintNode` (a camera moved on the window's frames,
/// after their polish, would otherwise never see its last faces drawn).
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
    /// Whether the faces go straight into the frame (else through an item layer); decided on
    /// each projection from the window's graphics set-up.
    [[nodiscard]] bool drawsDirectly() const { return m_direct; }
    /// Tests compare the two ways of drawing: true keeps every item of the process on the
    /// item layer.
    static void setLayerOnly(bool layerOnly);

    /// The grid the item's bounds are rounded out to, view points.
    static constexpr double boundsGrid = 64;

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void reproject();
    [[nodiscard]] bool canDrawDirectly() const;
    void applyOpacity();
    VectorExtrusionNode *updateDirectNode(VectorExtrusionNode *node);
    QSGGeometryNode *updateGeometryNode(QSGGeometryNode *node);
    /// Writes the faces' vertices, shifted into the item's points, to `to` (room for all).
    void copyShiftedVertices(QSGGeometry::ColoredPoint2D *to) const;

    VectorExtrusions m_extrusions;
    map::MapCamera m_camera;
    QSizeF m_viewSize;
    map::ColoredMesh m_mesh; ///< in view points; the node takes it shifted to the item
    bool m_meshFresh = false;
    int m_lastTriangles = 0;
    double m_layerOpacity = 1;
    bool m_layerOn = false;
    bool m_nodeInLayer = false; ///< the node was made while the item layer was on
    bool m_direct = false;
};

} // namespace qvn::vectormap
