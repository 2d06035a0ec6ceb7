// SPDX-License-Identifier: MIT
#include "platform/map/mapgeometryitem.h"

#include "platform/map/logging.h"
#include "platform/map/mapgeometrynode.h"
#include "platform/map/mapviewcontent.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVariant>

namespace qvn::map {

/// A matrix set from code, as the item's transform (shared with its layer, which draws the
/// picture in the item's place).
class MapPictureTransform : public QQuickTransform
{
public:
    using QQuickTransform::QQuickTransform;
    void setMatrix(const QMatrix4x4 &matrix)
    {
        if (matrix == m_matrix)
            return;
        m_matrix = matrix;
        update();
    }
    void applyTo(QMatrix4x4 *matrix) const override { *matrix *= m_matrix; }

private:
    QMatrix4x4 m_matrix;
};

MapGeometryItem::MapGeometryItem(Kind kind, const MapViewContent &content, QQuickItem *parent)
    : QQuickItem(parent)
    , m_kind(kind)
    , m_content(content)
    , m_transform(new MapPictureTransform)
{
    setFlag(ItemHasContents);
    m_transform->appendToItem(this);
}

MapGeometryItem::~MapGeometryItem()
{
    delete m_transform;
}

void MapGeometryItem::drawStraight(const MapCamera &camera)
{
    setSize(camera.viewSize);
    if (camera == m_camera)
        return;
    m_camera = camera;
    update();
}

void MapGeometryItem::drawPicture(const MapCamera &camera, double margin)
{
    enableLayer();
    m_camera = camera;
    m_margin = margin;
    setSize(camera.viewSize.grownBy({ margin, margin, margin, margin }));
    ++m_pictures;
    update();
}

void MapGeometryItem::showPicture(const QTransform &pictureToView)
{
    m_transform->setMatrix(QMatrix4x4(pictureToView));
}

void MapGeometryItem::enableLayer()
{
    if (m_layered)
        return;
    // The item layer is a QML-side feature; its settings are reached through the meta-object.
    auto *layer = qvariant_cast<QObject *>(property("layer"));
    if (!layer) {
        qCWarning(lcPlatformMap) << "map view: item layers are not available; pictures are drawn straight";
        return;
    }
    // Multisampled as the window is, so a picture looks as the straight drawing does.
    const int samples = window() ? window()->format().samples() : 0;
    layer->setProperty("samples", samples > 1 ? samples : 0);
    layer->setProperty("smooth", true);
    layer->setProperty("enabled", true);
    m_layered = true;
}

QSGNode *MapGeometryItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Told once per view: by the straight item, which every view draws with first.
    if (m_kind == Kind::straight && !m_checkedRenderer && window()) {
        m_checkedRenderer = true;
        if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            qCCritical(lcPlatformMap)
                << "map view: the software renderer draws no map geometry; run with OpenGL "
                   "(on a machine without a display: xvfb-run with Mesa's llvmpipe)";
    }
    auto *node = static_cast<MapGeometryNode *>(old);
    if (!node)
        node = new MapGeometryNode;
    m_strokeBuilds += node->sync(m_content, m_camera, m_margin);
    m_primitives = node->primitives();
    return node;
}

} // namespace qvn::map
