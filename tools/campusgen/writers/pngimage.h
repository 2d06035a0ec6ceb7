// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace qvn::campus {

/// A PNG file of an opaque RGB picture, `width` × `height` pixels, each pixel's colour given
/// as 0xRRGGBB by `pixel(x, y)`. Deterministic: the same picture gives the same bytes. For
/// the sample's small generated pictures (campusgen links no image library).
[[nodiscard]] QByteArray encodePng(
    int width, int height, const std::function<std::uint32_t(int x, int y)> &pixel);

} // namespace qvn::campus
