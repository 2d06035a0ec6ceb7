// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/annotationatlas.h"
#include "platform/map/mapcamera.h"
#include "platform/map/mapviewcontent.h"

#include <QSGGeometryNode>

class QQuickWindow;
class QSGTexture;

namespace qvn::map {

/// Every annotation of a map view as a textured quad of one geometry drawn from one atlas (one
/// draw call; a node per annotation cost more than the whole floor). The atlas is rebuilt when
/// the annotation set changed; each sync rewrites the quads (four vertices each), leaving out
/// those whose picture lies wholly outside the view. Render thread, while the main thread waits.
class MapAnnotationNode : public QSGGeometryNode
{
public:
    MapAnnotationNode();
    ~MapAnnotationNode() override;

    void sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

private:
    AnnotationAtlas m_atlas;
    QSGTexture *m_texture = nullptr; ///< owned
    long long m_annotationRevision = -1;
};

} // namespace qvn::map
