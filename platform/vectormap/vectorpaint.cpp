// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorpaint.h"

#include <cmath>

namespace qvn::vectormap {

using mapstyle::StyleValue;

namespace {

// Distinct texts remembered per property and pass: a layer's colours come from a palette.
constexpr qsizetype kMaxTextsRemembered = 512;

// Paint properties are searched before layout ones, so a name found in both resolves to paint. An
// unset property still counts when it has a default value; with neither, the result is empty and
// callers use their fallback.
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
    // An expression that ignores zoom adds no entry. That choice doesn't depend on the zoom, so
    // two signatures of an unchanged layer have the same length and can be compared entry by
    // entry.
    if (!e.isValid() || !e.usesZoom())
        return;
    // With a feature-dependent expression there is no single value to compare, and a filter comes
    // without a property to evaluate. The zoom rounded to a tenth stands in: 15.23 gives 15.2 and
    // 15.27 gives 15.3, while changes within one tenth leave the signature equal.
    if (e.usesFeature() || !property) {
        out.push_back(StyleValue::fromNumber(std::round(zoom * 10) / 10));
        return;
    }
    // An evaluation without a result still adds an empty value, which keeps later entries in their
    // positions.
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

double VectorPaint::asNumber(const std::optional<StyleValue> &v, double fallback)
{
    // Infinite and NaN results take the fallback too, so they don't reach the caller's arithmetic.
    if (!v || v->kind() != StyleValue::Kind::number || !std::isfinite(v->toNumber()))
        return fallback;
    return v->toNumber();
}

map::MapColor VectorPaint::asColor(const std::optional<StyleValue> &v, map::MapColor fallback)
{
    if (!v)
        return fallback;
    if (v->kind() == StyleValue::Kind::color)
        return toMapColor(v->toColor());
    // Expressions may yield a colour as text; text that doesn't parse ends at the fallback.
    if (v->kind() == StyleValue::Kind::string) {
        if (const auto parsed = mapstyle::StyleColor::parse(v->toString()))
            return toMapColor(*parsed);
    }
    return fallback;
}

std::vector<double> VectorPaint::asNumbers(const std::optional<StyleValue> &v)
{
    std::vector<double> out;
    if (!v || v->kind() != StyleValue::Kind::array)
        return out;
    // Unusable items are dropped rather than replaced, so later ones move up: [4, "x", 2] becomes
    // {4, 2}.
    for (const QJsonValue &item : v->toArray()) {
        if (item.isDouble() && std::isfinite(item.toDouble()))
            out.push_back(item.toDouble());
    }
    return out;
}

double VectorPaint::number(const mapstyle::StyleLayer &layer, QStringView name,
    const mapstyle::StyleFeature *feature, double zoom, double fallback)
{
    return asNumber(value(layer, name, feature, zoom), fallback);
}

map::MapColor VectorPaint::toMapColor(const mapstyle::StyleColor &c)
{
    // Written as a negation so that a NaN alpha is caught along with zero, before the division
    // below.
    if (!(c.a > 0))
        return {};
    // Divides alpha out of the channels: red 0.25 at alpha 0.5 becomes 0.5.
    return { float(c.r / c.a), float(c.g / c.a), float(c.b / c.a), float(c.a) };
}

map::MapColor VectorPaint::color(const mapstyle::StyleLayer &layer, QStringView name,
    const mapstyle::StyleFeature *feature, double zoom, map::MapColor fallback)
{
    return asColor(value(layer, name, feature, zoom), fallback);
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
    return asNumbers(value(layer, name, feature, zoom));
}

// Results are remembered for this one zoom, so another zoom needs another object.
VectorLayerPaint::VectorLayerPaint(const mapstyle::StyleLayer &layer, double zoom)
    : m_layer(layer)
    , m_zoom(zoom)
{
}

VectorLayerPaint::Entry &VectorLayerPaint::entry(QStringView name)
{
    for (Entry &e : m_entries) {
        if (e.name == name)
            return e;
    }
    Entry e;
    e.name = name.toString();
    e.property = find(m_layer, name);
    if (e.property) {
        const mapstyle::StyleExpression &x = e.property->expression();
        // Without feature input the value is the same for the whole pass and is evaluated once,
        // here.
        e.constant = !x.isValid() || !x.usesFeature();
        if (e.constant)
            e.value = e.property->evaluate(nullptr, m_zoom);
        else
            e.soleProperty = x.soleProperty();
    }
    // Stored even when no property was found, so a failed lookup isn't repeated.
    m_entries.push_back(std::move(e));
    return m_entries.back();
}

std::optional<StyleValue> VectorLayerPaint::value(QStringView name, const mapstyle::StyleFeature *feature)
{
    Entry &e = entry(name);
    if (!e.property)
        return std::nullopt;
    if (e.constant)
        return e.value;
    // Remembering by text works only because the expression reads no other feature property.
    // Missing or non-text inputs are evaluated each time.
    if (e.soleProperty && feature) {
        const StyleValue *input = feature->properties.find(*e.soleProperty);
        if (input && input->kind() == StyleValue::Kind::string) {
            const auto known = e.byText.constFind(input->toString());
            // Testing for the entry rather than its value lets an empty result be remembered as
            // well.
            if (known != e.byText.constEnd())
                return *known;
            std::optional<StyleValue> result = e.property->evaluate(feature, m_zoom);
            // Once full, the table still answers for known texts; new ones are evaluated on each
            // call.
            if (e.byText.size() < kMaxTextsRemembered)
                e.byText.insert(input->toString(), result);
            return result;
        }
    }
    return e.property->evaluate(feature, m_zoom);
}

double VectorLayerPaint::number(QStringView name, const mapstyle::StyleFeature *feature, double fallback)
{
    return VectorPaint::asNumber(value(name, feature), fallback);
}

map::MapColor VectorLayerPaint::color(
    QStringView name, const mapstyle::StyleFeature *feature, map::MapColor fallback)
{
    return VectorPaint::asColor(value(name, feature), fallback);
}

QString VectorLayerPaint::text(QStringView name, const mapstyle::StyleFeature *feature)
{
    const std::optional<StyleValue> v = value(name, feature);
    return v ? v->toText() : QString();
}

std::vector<double> VectorLayerPaint::numbers(QStringView name, const mapstyle::StyleFeature *feature)
{
    return VectorPaint::asNumbers(value(name, feature));
}

std::vector<StyleValue> VectorPaint::zoomSignature(
    const mapstyle::StyleLayer &layer, double zoom, bool visible)
{
    std::vector<StyleValue> out;
    // The upper limit is exclusive: with limits 14 and 16, a layer shows at 14 but not at 16.
    out.push_back(StyleValue::fromBool(visible && layer.minzoom <= zoom && zoom < layer.maxzoom));
    addSignature(layer.filter, zoom, out, nullptr);
    for (const mapstyle::StyleProperty &p : layer.paint)
        addSignature(p.expression(), zoom, out, &p);
    for (const mapstyle::StyleProperty &p : layer.layout)
        addSignature(p.expression(), zoom, out, &p);
    return out;
}

} // namespace qvn::vectormap
