// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcolor.h"
#include "platform/mapstyle/stylelayer.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qvn::vectormap {

/// Reading a layer's evaluated properties as plain numbers, colours and texts. Pure functions.
struct VectorPaint
{
    /// The property `name` (paint, else layout) of `layer` for `feature` at `zoom`.
    [[nodiscard]] static std::optional<mapstyle::StyleValue> value(const mapstyle::StyleLayer &layer,
        QStringView name, const mapstyle::StyleFeature *feature, double zoom);
    [[nodiscard]] static double number(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom, double fallback);
    /// Straight colour; `fallback` when the property gives no colour.
    [[nodiscard]] static map::MapColor color(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom, map::MapColor fallback);
    [[nodiscard]] static QString text(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom);
    [[nodiscard]] static std::vector<double> numbers(const mapstyle::StyleLayer &layer, QStringView name,
        const mapstyle::StyleFeature *feature, double zoom);
    /// The premultiplied style colour as a straight map colour.
    [[nodiscard]] static map::MapColor toMapColor(const mapstyle::StyleColor &color);

    /// What a layer draws at `zoom` independently of its features: whether it shows (`visible`,
    /// the view's switch, which overrides the document's, and the layer's zoom range) and every
    /// zoom-dependent value that reads no feature (and the zoom itself, to a tenth, when a value
    /// reads both). Two equal signatures draw the same from the same features.
    [[nodiscard]] static std::vector<mapstyle::StyleValue> zoomSignature(
        const mapstyle::StyleLayer &layer, double zoom, bool visible);
};

} // namespace qvn::vectormap
