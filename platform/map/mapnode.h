// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/annotationatlas.h"
#include "platform/map/mapannotation.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapviewcontent.h"

#include <QSGNode>
#include <array>
#include <vector>

class QQuickWindow;
class QSGGeometryNode;
class QSGTexture;
class QSGTransformNode;

namespace qvn::map {

/// The scene-graph nodes of one map view: a transform from local units to view points over a
/// fill, a hairline and a stroke geometry per overlay level (vertex colours, so one draw call
/// each), and
/// above them every annotation as a textured quad of one geometry drawn from one atlas (one
/// draw call; a node per annotation cost more than the whole floor). `sync` rebuilds fills only
/// when a level's overlays changed, strokes when they changed or the zoom did, the atlas when the
/// annotation set changed; a camera move changes one matrix and rewrites the annotation quads
/// (four vertices each). Each node holds only the overlays and annotations whose bounds meet the
/// view (with a margin): its index list is rewritten when that set changes. Render thread,
/// while the main thread waits.
class MapNode : public QSGNode
{
public:
    MapNode();
    ~MapNode() override;

    /// Brings the nodes up to `content` seen through `camera`. Returns the number of levels
    /// whose strokes were rebuilt.
    int sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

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
    void syncAnnotations(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

    QSGTransformNode *m_transform = nullptr;
    std::array<LevelNodes, 3> m_levels;
    QSGGeometryNode *m_annotations = nullptr;
    AnnotationAtlas m_atlas;
    QSGTexture *m_texture = nullptr; ///< owned
    long long m_annotationRevision = -1;
};

} // namespace qvn::map
