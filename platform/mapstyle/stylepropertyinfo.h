// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/styletype.h"
#include "platform/mapstyle/stylevalue.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace qvn::mapstyle {

/// Layer types the engine reads. Others ("heatmap", "hillshade", …) are not read.
enum class StyleLayerType : quint8 { background, fill, line, symbol, fillExtrusion, circle, raster };

/// The layer type for its "type" text ("fill-extrusion" is `fillExtrusion`); nothing when unknown.
[[nodiscard]] std::optional<StyleLayerType> styleLayerTypeFromName(QStringView name);
[[nodiscard]] QString styleLayerTypeName(StyleLayerType type);

/// Whether a property sits in a layer's "layout" or its "paint" object.
enum class StylePropertyGroup : quint8 { layout, paint };

/// What a style property is: its type, its default (used when the document leaves it out or
/// its expression fails for a feature) and, for enumerations, the allowed texts. Plain value.
struct StylePropertyInfo
{
    StyleType type;
    std::optional<StyleValue> defaultValue; ///< typed: colours are colours; none for optional properties
    QStringList enumValues; ///< non-empty for enumerations (typed as text)
    /// False when the value may not be interpolated over zoom (sort keys): such a property
    /// takes a zoom "step" but refuses a zoom "interpolate".
    bool interpolated = true;

    /// From a property description in the MapLibre style format's own form:
    /// {"type": "number"|"string"|"boolean"|"color"|"enum"|"formatted"|"array", "default": …,
    /// "value": item type and "length": n for arrays, "values": the texts of an enumeration (array or
    /// object keys), "expression": {"interpolated": false} for a property whose value may not be
    /// interpolated}. Nothing, with the reason in `error`, for anything else.
    [[nodiscard]] static std::optional<StylePropertyInfo> fromJson(
        const QJsonObject &json, QString *error = nullptr);

    /// The description of a known property of a layer type (the properties the app's documents and
    /// common base-map styles use); nothing for a property the engine does not know.
    [[nodiscard]] static std::optional<StylePropertyInfo> find(
        StyleLayerType layer, StylePropertyGroup group, QStringView name);
};

} // namespace qvn::mapstyle
