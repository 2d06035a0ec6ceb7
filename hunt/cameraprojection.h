// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector3D>
#include <optional>

namespace qvn {

/// Where a world point (AR metres, y up) shows in a frame's captured image, in pixels from its
/// top left, through the frame's camera transform and intrinsics. None for a point at or
/// behind the camera, and for numbers that are not finite (a zero focal length, a broken
/// transform). Pure; any thread.
[[nodiscard]] std::optional<QPointF> projectToImage(const ArFrame &frame, const QVector3D &world);

/// Where an image of `image` pixels lands when it fills `view` (points), kept in proportion,
/// centred and cropped: the rectangle it covers, in view points. Empty for an empty size.
[[nodiscard]] QRectF aspectFillRect(const QSizeF &image, const QSizeF &view);

} // namespace qvn
