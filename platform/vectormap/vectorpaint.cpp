// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorpaint.h"

#include <cmath>

namespace qvn::vectormap {

using mapstyle::StyleValue;

namespace {

std::optional<mapstyle::StyleProperty> find(const mapstyle::StyleLayer &layer, QStringView name)
{
    mapstyle::StyleProperty p = layer.paintProperty(name);
    if (p.isSet() || p.info().defaultValue)
        return p;
    p = layer.layoutProperty(name);
    if (p.isSet() || p.info().defaultValue)
        return p;
    return std::nullopt;
}

void addSignature(const mapstyle::StyleExpression &e, double zoom, std::vector<StyleValue> &out,
    const mapstyle::StyleProperty *property)
{
    if (!e.isValid() || !e.usesZoom())
        return;
    if (e.usesFeature() || !property) {
        out.push_back(StyleValue::fromNumber(std::round(zoom * 10) / 10));
        return;
    }
    out.push_back(property->evaluate(nullptr, zoom).value_or(StyleValue()));
}

} // namespace

std::optional<StyleValue> VectorPaint::value(
    const mapstyle::StyleLayer &layer, QStringView name, const mapstyle::StyleFeature *feature, double zoom)
{
    const std::optional<mapstyle::StyleProperty> p = find(layer, name);
    if (!p)
        return std::nullopt;
    return p->evaluate(feature, zoom);
}

double VectorPaint::number(const mapstyle::StyleLayer &layer, QStringView name,
    const mapstyle::StyleFeature *feature, double zoom, double fallback)
{
    const std::optional<StyleValue> v = value(layer, name, feature, zoom);
    if (!v || v->kind() != StyleValue::Kind::number || !std::isfinite(v->toNumber()))
        return fallback;
    return v->toNumber();
}

map::MapColor VectorPaint::toMapColor(const mapstyle::StyleColor &c)
{
    if (!(c.a > 0))
        return {};
    return { float(c.r / c.a), float(c.g / c.a), float(c.b / c.a), float(c.a) };
}

map::MapColor VectorPaint::color(const mapstyle::StyleLayer &layer, QStringView name,
    const mapstyle::StyleFeature *feature, double zoom, map::MapColor fallback)
{
    const std::optional<StyleValue> v = value(layer, name, feature, zoom);
    if (!v)
        return fallback;
    if (v->kind() == StyleValue::Kind::color)
        return toMapColor(v->toColor());
    if (v->kind() == StyleValue::Kind::string) {
        if (const auto parsed = mapstyle::StyleColor::parse(v->toString()))
            return toMapColor(*parsed);
    }
    return fallback;
}

QString VectorPaint::text(
    const mapstyle::StyleLayer &layer, QStringView name, const mapstyle::StyleFeature *feature, double zoom)
{
    const std::optional<StyleValue> v = value(layer, name, feature, zoom);
    return v ? v->toText() : QString();
}

std::vector<double> VectorPaint::numbers(
    const mapstyle::StyleLayer &layer, QStringView name, const mapstyle::StyleFeature *feature, double zoom)
{
    std::vector<double> out;
    const std::optional<StyleValue> v = value(layer, name, feature, zoom);
    if (!v || v->kind() != StyleValue::Kind::array)
        return out;
    for (const QJsonValue &item : v->toArray()) {
        if (item.isDouble() && std::isfinite(item.toDouble()))
            out.push_back(item.toDouble());
    }
    return out;
}

std::vector<StyleValue> VectorPaint::zoomSignature(
    const mapstyle::StyleLayer &layer, double zoom, bool visible)
{
    std::vector<StyleValue> out;
    out.push_back(StyleValue::fromBool(visible && layer.minzoom <= zoom && zoom < layer.maxzoom));
    addSignature(layer.filter, zoom, out, nullptr);
    for (const mapstyle::StyleProperty &p : layer.paint)
        addSignature(p.expression(), zoom, out, &p);
    for (const mapstyle::StyleProperty &p : layer.layout)
        addSignature(p.expression(), zoom, out, &p);
    return out;
}

} // namespace qvn::vectormap
