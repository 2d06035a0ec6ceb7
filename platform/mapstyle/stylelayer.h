// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/styleexpression.h"
#include "platform/mapstyle/styleproperty.h"
#include "platform/mapstyle/stylepropertyinfo.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace qvn::mapstyle {

/// One layer of a style document, read and typed. Plain value; evaluation is thread-safe.
struct StyleLayer
{
    QString id;
    StyleLayerType type = StyleLayerType::background;
    QString source; ///< empty for "background"
    QString sourceLayer; ///< the tile layer of a vector source; empty otherwise
    double minzoom = 0;
    double maxzoom = 24;
    bool visible = true; ///< layout "visibility" is "visible"
    StyleExpression filter; ///< invalid when the layer has none (every feature passes)
    std::vector<StyleProperty> layout; ///< the properties the document sets, in document order
    std::vector<StyleProperty> paint;

    /// Shown at this zoom: visible and minzoom <= zoom < maxzoom.
    [[nodiscard]] bool showsAt(double zoom) const { return visible && minzoom <= zoom && zoom < maxzoom; }

    /// The filter's answer for a feature; true without a filter, false when the filter fails to
    /// evaluate.
    [[nodiscard]] bool passes(const StyleFeature &feature, double zoom) const;

    /// The property of that name as set by the document, else one that answers the default of
    /// this layer type; a name the layer type does not have gives a property with neither
    /// (its evaluate() gives nothing).
    [[nodiscard]] StyleProperty layoutProperty(QStringView name) const;
    [[nodiscard]] StyleProperty paintProperty(QStringView name) const;
};

} // namespace qvn::mapstyle
