// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace qvn::mapstyle {

/// A colour as the style evaluator keeps it: red, green and blue premultiplied by alpha, every
/// component in [0, 1]. Premultiplied, because "interpolate" blends colours component by
/// component the way the vector-map component does, and the text form divides alpha out again.
/// Plain value.
struct StyleColor
{
    double r = 0; ///< red × alpha
    double g = 0; ///< green × alpha
    double b = 0; ///< blue × alpha
    double a = 0; ///< alpha

    /// From straight (not premultiplied) components: channels 0–255, alpha 0–1, each clamped.
    [[nodiscard]] static StyleColor fromRgba(double red, double green, double blue, double alpha);

    /// Reads a CSS colour text: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(r,g,b)",
    /// "rgba(r,g,b,a)" (channels as numbers or percentages), "hsl(h,s%,l%)", "hsla(h,s%,l%,a)",
    /// "transparent" and the sixteen basic CSS colour names; case and spaces do not matter.
    /// Anything else gives nothing.
    [[nodiscard]] static std::optional<StyleColor> parse(QStringView text);

    /// "rgba(r,g,b,a)": channels rounded to integers 0–255 after dividing alpha out, alpha as the
    /// shortest decimal that reads back as the same number. A fully transparent colour is
    /// "rgba(0,0,0,0)".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const StyleColor &, const StyleColor &) = default;
};

} // namespace qvn::mapstyle
