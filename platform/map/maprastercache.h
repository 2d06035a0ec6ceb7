// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"

#include <QTransform>
#include <optional>

namespace qvn::map {

/// Decides, once per frame, whether a map view draws its overlays straight from their geometry
/// or shows a picture of them (a texture the scene graph keeps), and when that picture is drawn
/// again.
///
/// Why: thousands of rooms cost a software rasteriser more than a frame, while moving, turning
/// and scaling one picture costs little. So while the view is busy (the camera or the
/// annotations changed in this frame and the one before, the overlays did not) and the overlays
/// in view are many (`minPrimitives`: fewer draw faster than the picture's quad), they are
/// drawn once into a picture `margin` points larger than the view on every side, as the camera
/// of that moment (the picture camera) sees them; each frame shows that picture mapped onto the
/// live camera (a similarity, projective when pitched).
///
/// The picture is drawn again at the live camera when the live view reaches past it, when it
/// would be shown more than `maxZoomChange` zoom levels larger or smaller than drawn, and when
/// the camera has held still for `settleFrames` frames (a camera at rest never shows a
/// resampled picture). The view draws straight again, and lets the picture go, when the
/// overlays change, the pitch or the view size changes, a view corner lies above the horizon,
/// or nothing changed for `settleFrames` frames. Those still frames are counted on frames the
/// view asks for (`Decision::wantsNextFrame`).
///
/// Picture points: view points shifted by `margin` (the picture's top-left is the view's
/// top-left less `margin` on each axis). Plain value; main thread.
class MapRasterCache
{
public:
    static constexpr double margin = 128; ///< points on every side of the view
    static constexpr double maxZoomChange = 0.5; ///< a picture shown √2 larger or smaller at most
    static constexpr int settleFrames = 8;
    /// Triangles and lines in view from which a picture pays: the picture's quad costs a
    /// software rasteriser about what this many small primitives do.
    static constexpr long long minPrimitives = 4000;

    struct Frame
    {
        MapCamera camera; ///< the live camera, view size included
        long long overlayRevision = 0; ///< grows whenever any overlay changes
        long long annotationRevision = 0; ///< grows whenever any annotation changes or moves
        long long primitives = 0; ///< triangles and lines the overlays drew in the last frame
    };

    struct Decision
    {
        bool usePicture = false;
        bool redrawPicture = false; ///< the picture is drawn (again) this frame, at `pictureCamera`
        MapCamera pictureCamera;
        QTransform pictureToView; ///< picture points → live view points
        bool wantsNextFrame = false; ///< one more frame is needed to count a still one
    };

    /// The decision for the frame about to be drawn. Call once per frame.
    Decision next(const Frame &frame);
    [[nodiscard]] bool hasPicture() const { return m_picture.has_value(); }
    /// Forgets everything (the view left its window): the next frame draws straight.
    void reset();

    /// The map from picture points drawn by `picture` to the view points of `live`; nothing when
    /// the two differ in pitch or size, a view corner of either lies above the horizon, the
    /// live view reaches past the picture, or the zoom differs by more than `maxZoomChange`.
    [[nodiscard]] static std::optional<QTransform> pictureToView(
        const MapCamera &picture, const MapCamera &live);

private:
    Decision drawPicture(const MapCamera &camera);

    std::optional<Frame> m_last;
    std::optional<MapCamera> m_picture;
    int m_busyFrames = 0; ///< frames in a row with a camera or annotation change
    int m_cameraStillFrames = 0;
    int m_stillFrames = 0; ///< frames in a row with no change at all
};

} // namespace qvn::map
