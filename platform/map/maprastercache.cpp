// SPDX-License-Identifier: MIT
#include "platform/map/maprastercache.h"

#include <QPolygonF>
#include <QRectF>
#include <array>
#include <cmath>

namespace qvn::map {

// Chooses for each frame between drawing straight, showing the kept picture through a transform,
// and drawing that picture anew at the live camera. next() compares the frame with the one before,
// updates three run counters and tests the outcomes in a fixed order. pictureToView() tells
// whether a picture still covers the view, and drawPicture() records the camera of a new one. Each
// call counts as one frame, so an extra or skipped call shifts every counter.
MapRasterCache::Decision MapRasterCache::next(const Frame &frame)
{
    const bool first = !m_last;
    const bool cameraChanged = first || !(frame.camera == m_last->camera);
    const bool annotationsChanged = first || frame.annotationRevision != m_last->annotationRevision;
    const bool overlaysChanged = first || frame.overlayRevision != m_last->overlayRevision;
    // A picture holds one pitch and one view size: while either changes it would be drawn again
    // on every frame, which costs more than drawing straight.
    const bool pitchOrSizeChanged = first || frame.camera.pitch != m_last->camera.pitch
        || frame.camera.viewSize != m_last->camera.viewSize;
    m_last = frame;
    const bool busy = cameraChanged || annotationsChanged;
    // An overlay, pitch or size change ends the busy run. The first frame gives 0, and camera
    // moves in the next two give 1 and 2, so a picture can start on the third.
    m_busyFrames = busy && !overlaysChanged && !pitchOrSizeChanged ? m_busyFrames + 1 : 0;
    // Counted apart from m_stillFrames: annotations moving under a resting camera keep the
    // picture, yet it still becomes due for a sharp redraw.
    m_cameraStillFrames = cameraChanged ? 0 : m_cameraStillFrames + 1;
    m_stillFrames = busy || overlaysChanged ? 0 : m_stillFrames + 1;

    if (overlaysChanged || pitchOrSizeChanged || frame.primitives == 0 || !frame.camera.isValid()
        || m_stillFrames >= settleFrames) {
        m_picture.reset();
        return {};
    }
    if (!m_picture) {
        // A single jump is drawn straight: a picture pays off only over several frames.
        if (m_busyFrames >= 2 && frame.primitives >= minPrimitives
            && pictureToView(frame.camera, frame.camera))
            return drawPicture(frame.camera);
        return {};
    }
    // The inequality stops the redraw from repeating on every later frame of the same rest.
    if (m_cameraStillFrames >= settleFrames && !(*m_picture == frame.camera))
        return drawPicture(frame.camera);
    if (const std::optional<QTransform> toView = pictureToView(*m_picture, frame.camera)) {
        Decision decision;
        decision.usePicture = true;
        decision.pictureCamera = *m_picture;
        decision.pictureToView = *toView;
        decision.wantsNextFrame = !busy;
        return decision;
    }
    // A camera tested against itself fails only when it is invalid or a view corner has no usable
    // coordinate; then straight drawing is all that is left.
    if (pictureToView(frame.camera, frame.camera))
        return drawPicture(frame.camera);
    m_picture.reset();
    return {};
}

void MapRasterCache::reset()
{
    *this = MapRasterCache();
}

MapRasterCache::Decision MapRasterCache::drawPicture(const MapCamera &camera)
{
    m_picture = camera;
    Decision decision;
    decision.usePicture = true;
    decision.redrawPicture = true;
    decision.pictureCamera = camera;
    decision.pictureToView = QTransform::fromTranslate(-margin, -margin);
    return decision;
}

std::optional<QTransform> MapRasterCache::pictureToView(const MapCamera &picture, const MapCamera &live)
{
    if (!picture.isValid() || !live.isValid() || picture.pitch != live.pitch
        || picture.viewSize != live.viewSize || std::abs(live.zoom - picture.zoom) > maxZoomChange)
        return std::nullopt;
    const QSizeF size = live.viewSize;
    // `from` and `to` are filled in this same corner order, because quadToQuad pairs points by
    // index.
    const std::array<QPointF, 4> corners = { QPointF(0, 0), QPointF(size.width(), 0),
        QPointF(size.width(), size.height()), QPointF(0, size.height()) };
    const QRectF pictureRect(0, 0, size.width() + 2 * margin, size.height() + 2 * margin);
    QPolygonF from;
    QPolygonF to;
    for (const QPointF corner : corners) {
        // The picture's view corners, seen by the live camera.
        const std::optional<MapCoordinate> drawn = picture.coordinateForPoint(corner);
        const std::optional<QPointF> shown = drawn ? live.pointForCoordinate(*drawn) : std::nullopt;
        // The live view's corners, found in the picture.
        const std::optional<MapCoordinate> seen = live.coordinateForPoint(corner);
        const std::optional<QPointF> inPicture = seen ? picture.pointForCoordinate(*seen) : std::nullopt;
        if (!shown || !inPicture)
            return std::nullopt;
        // In a flat, unturned view panned 100 points right, the right corners land at width + 228,
        // inside width + 256; at 130 points they reach width + 258 and the picture is given up.
        const QPointF p = *inPicture + QPointF(margin, margin);
        // A hair of slack: the corners of an unmoved camera come back within rounding.
        if (!pictureRect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p))
            return std::nullopt;
        from << corner + QPointF(margin, margin);
        to << *shown;
    }
    // Equal cameras get an exact shift, free of the rounding a solved quad would bring.
    if (picture == live)
        return QTransform::fromTranslate(-margin, -margin);
    QTransform toView;
    if (!QTransform::quadToQuad(from, to, toView))
        return std::nullopt;
    return toView;
}

} // namespace qvn::map
