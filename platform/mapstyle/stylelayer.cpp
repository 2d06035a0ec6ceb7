// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylelayer.h"

namespace qvn::mapstyle {

namespace {

// Decides whether a feature passes a layer's filter and resolves layout and paint properties by
// name. A lookup tries the properties the document set, then the defaults for the layer type, and
// otherwise returns a property with empty info, so callers get a StyleProperty by value in each
// case.
StyleProperty findProperty(
    const std::vector<StyleProperty> &set, StyleLayerType type, StylePropertyGroup group, QStringView name)
{
    for (const StyleProperty &property : set) {
        if (property.name() == name)
            return property;
    }
    if (auto info = StylePropertyInfo::find(type, group, name))
        return StyleProperty(name.toString(), std::move(*info));
    return StyleProperty(name.toString(), StylePropertyInfo {});
}

} // namespace

bool StyleLayer::passes(const StyleFeature &feature, double zoom) const
{
    if (!filter.isValid())
        return true;
    StyleValue result;
    // `result` is read only after evaluation succeeds, so an error rejects the feature.
    return filter.evaluate(StyleEvaluationContext { &feature, zoom }, result) && result.toBool();
}

StyleProperty StyleLayer::layoutProperty(QStringView name) const
{
    return findProperty(layout, type, StylePropertyGroup::layout, name);
}

StyleProperty StyleLayer::paintProperty(QStringView name) const
{
    return findProperty(paint, type, StylePropertyGroup::paint, name);
}

} // namespace qvn::mapstyle
