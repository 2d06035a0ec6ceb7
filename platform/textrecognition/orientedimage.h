// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace qvn {

/// The bitmap turned upright for an image-property orientation code: 1 as is, 3 half a turn,
/// 6 a quarter turn clockwise, 8 counter-clockwise, 2/4 mirrored, 5/7 mirrored and turned;
/// any other value as 1. Pure; any thread.
[[nodiscard]] QImage orientedImage(const QImage &image, int orientation);

} // namespace qvn
