// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapannotation.h"
#include "platform/map/mapcamera.h"

#include <QSGNode>
#include <array>
#include <map>

class QQuickWindow;
class QSGGeometryNode;
class QSGImageNode;
class QSGTransformNode;

namespace qvn::map {

class MapViewContent;

/// The scene-graph nodes of one map view: a transform from local units to view points over a
/// fill and a stroke geometry per overlay level (vertex colours, so one draw call each), and
/// above them one small transformed picture node per annotation. `sync` rebuilds fills only when
/// a level's overlays changed, strokes when they changed or the zoom did, annotation nodes when
/// the set changed; camera moves touch only matrices. Render thread, while the main thread waits.
class MapNode : public QSGNode
{
public:
    MapNode();

    /// Brings the nodes up to `content` seen through `camera`. Returns the number of levels
    /// whose strokes were rebuilt.
    int sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

private:
    struct LevelNodes
    {
        QSGGeometryNode *fill = nullptr;
        QSGGeometryNode *stroke = nullptr;
        long long fillRevision = -1;
        long long strokeRevision = -1;
        double strokeZoom = -1;
    };
    struct AnnotationNode
    {
        QSGTransformNode *transform = nullptr;
        QSGImageNode *image = nullptr;
        qint64 imageKey = 0;
    };

    void syncAnnotations(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

    QSGTransformNode *m_transform = nullptr;
    std::array<LevelNodes, 2> m_levels;
    QSGNode *m_annotationRoot = nullptr;
    std::map<quint64, AnnotationNode> m_annotations;
    long long m_annotationRevision = -1;
};

} // namespace qvn::map
