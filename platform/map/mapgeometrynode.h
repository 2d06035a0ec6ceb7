// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/mapviewcontent.h"

#include <QSGNode>
#include <array>
#include <vector>

class QSGGeometryNode;
class QSGTransformNode;

namespace qvn::map {

/// The overlays of a map view as scene-graph nodes: a transform from local units to view points
/// over a fill, a hairline and a stroke geometry per overlay level (vertex colours, so one draw
/// call each). `sync` rebuilds fills only when a level's overlays changed, strokes when they
/// changed or the zoom did; a camera move changes one matrix. Each node holds only the overlays
/// whose bounds meet the view (with a margin): its index list is rewritten when that set
/// changes. Render thread, while the main thread waits.
class MapGeometryNode : public QSGNode
{
public:
    MapGeometryNode();

    /// Brings the nodes up to `content` seen through `camera`, drawn `margin` points right of
    /// and below where the camera puts it (a picture larger than the view by `margin` on every
    /// side; 0 draws the view itself). Returns the number of levels whose strokes were rebuilt.
    int sync(const MapViewContent &content, const MapCamera &camera, double margin);
    /// Triangles and lines the nodes draw since the last sync.
    [[nodiscard]] long long primitives() const { return m_primitives; }

private:
    struct LevelNodes
    {
        QSGGeometryNode *fill = nullptr;
        QSGGeometryNode *hairline = nullptr;
        QSGGeometryNode *stroke = nullptr;
        ColoredMesh fillMesh; ///< every overlay's; the nodes hold the parts in view
        ColoredMesh hairlineMesh;
        ColoredMesh strokeMesh;
        std::vector<std::uint32_t> fillShown; ///< parts in the nodes now
        std::vector<std::uint32_t> hairlineShown;
        std::vector<std::uint32_t> strokeShown;
        long long fillRevision = -1;
        long long strokeRevision = -1;
        double strokeZoom = -1;
    };

    QSGTransformNode *m_transform = nullptr;
    std::array<LevelNodes, 3> m_levels;
    long long m_primitives = 0;
};

} // namespace qvn::map
