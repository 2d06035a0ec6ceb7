// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"

#include <QQuickItem>
#include <QTransform>

namespace qvn::map {

class MapViewContent;
class MapPictureTransform;

/// The overlays of a map view: a child item of the view, under its annotations and placed items.
/// A view has two: one draws straight, one shows pictures; MapRasterCache decides frame by frame
/// which one is visible.
///
/// Straight: the item covers the view and its nodes draw the overlays under the live camera.
/// Picture: the item covers the view and `margin` points around it, its nodes draw under a fixed
/// camera into an item layer (a texture, multisampled as the window is, that the scene graph
/// draws again only when these nodes change), and a transform maps that picture onto the view;
/// so a frame that only moves the camera draws one textured quad. The layer stays on once made,
/// hidden with the item between pictures: a layer made anew costs a software rasteriser its
/// shaders again (over 100 ms), which would stall the start of every gesture. Main thread; the
/// nodes are built on the render thread while it waits.
class MapGeometryItem : public QQuickItem
{
public:
    enum class Kind { straight, picture };

    /// `content` belongs to the view and outlives this item.
    MapGeometryItem(Kind kind, const MapViewContent &content, QQuickItem *parent);
    ~MapGeometryItem() override;

    /// Straight: draws under `camera`.
    void drawStraight(const MapCamera &camera);
    /// Picture: draws a picture under `camera`, `margin` points larger than the view on every side.
    void drawPicture(const MapCamera &camera, double margin);
    /// Picture: maps the picture's points onto the view's.
    void showPicture(const QTransform &pictureToView);
    /// The overlays changed: the nodes are synced again on the next frame.
    void overlaysChanged() { update(); }

    /// Pictures drawn so far.
    [[nodiscard]] long long pictureCount() const { return m_pictures; }
    /// Triangles and lines drawn by the last sync of the nodes (written on the render thread while
    /// the main thread waits).
    [[nodiscard]] long long primitives() const { return m_primitives; }
    /// Times the stroke geometry of a level was rebuilt.
    [[nodiscard]] long long strokeBuildCount() const { return m_strokeBuilds; }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void enableLayer();

    Kind m_kind;
    const MapViewContent &m_content;
    MapCamera m_camera; ///< what the nodes draw under
    double m_margin = 0;
    MapPictureTransform *m_transform = nullptr; ///< owned
    bool m_layered = false;
    long long m_pictures = 0;
    long long m_strokeBuilds = 0;
    long long m_primitives = 0;
    bool m_checkedRenderer = false;
};

} // namespace qvn::map
