// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>

namespace qvn::map {

/// A straight (not premultiplied) RGBA colour, every component in [0, 1]. Plain value.
struct MapColor
{
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    /// From 0xRRGGBB and an alpha in [0, 1].
    [[nodiscard]] static constexpr MapColor fromRgb(std::uint32_t rgb, float alpha = 1.0f)
    {
        return { float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
            float(rgb & 0xff) / 255.0f, alpha };
    }

    /// The same colour with its alpha multiplied by `factor`.
    [[nodiscard]] constexpr MapColor withAlpha(float factor) const
    {
        return { red, green, blue, std::clamp(alpha * factor, 0.0f, 1.0f) };
    }

    [[nodiscard]] constexpr bool isVisible() const { return alpha > 0.0f; }

    friend bool operator==(const MapColor &, const MapColor &) = default;
};

} // namespace qvn::map
