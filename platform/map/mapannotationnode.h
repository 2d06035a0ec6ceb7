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
/// the annotation set needs a picture it lacks (or it holds far more than the set needs); each sync rewrites
/// the quads (four vertices each), leaving out those whose picture lies wholly outside the view. Render
/// thread, while the main thread waits.
class MapAnnotationNode : public QSGGeometryNode
{
public:
    MapAnnotationNode();
    ~MapAnnotationNode() override;

    void sync(const MapViewContent &content, const MapCamera &camera, QQuickWindow *window);

private:
    /// Packs `images` (and the pictures packed before, while few) and makes the texture.
    void rebuildAtlas(const QList<QImage> &images, QQuickWindow *window);
    /// Rewrites the quads of the annotations in `order` from the atlas.
    void syncQuads(
        const MapViewContent &content, const MapCamera &camera, const QList<MapAnnotationId> &order);

    AnnotationAtlas m_atlas;
    QSGTexture *m_texture = nullptr; ///< owned
    long long m_annotationRevision = -1;
};

} // namespace qvn::map
