// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorflatlayer.h"

#include "platform/vectormap/vectorpaint.h"

#include <cmath>

namespace qvn::vectormap {

using map::MapColor;
using map::MapCoordinate;
using map::MapOverlay;
using mapstyle::StyleFeature;
using mapstyle::StyleGeometryType;
using mapstyle::StyleLayerType;

namespace {

constexpr int kBlurPasses = 4;

/// A ring's closing point (equal to its first) is left out: the view core closes rings itself.
QList<MapCoordinate> coordinates(const mapstyle::StyleLine &line, bool ring)
{
    QList<MapCoordinate> out;
    out.reserve(qsizetype(line.size()));
    for (const mapstyle::StylePoint &p : line)
        out.append({ p.y, p.x });
    if (ring && out.size() > 1 && out.front() == out.back())
        out.removeLast();
    return out;
}

void addFill(const mapstyle::StyleLayer &layer, const StyleFeature &f, double zoom, double order,
    QList<MapOverlay> &out)
{
    if (f.geometryType() != StyleGeometryType::polygon)
        return;
    const double opacity = std::clamp(VectorPaint::number(layer, u"fill-opacity", &f, zoom, 1), 0.0, 1.0);
    const MapColor fill
        = VectorPaint::color(layer, u"fill-color", &f, zoom, MapColor::fromRgb(0)).withAlpha(float(opacity));
    MapColor outline;
    if (layer.paintProperty(u"fill-outline-color").isSet())
        outline = VectorPaint::color(layer, u"fill-outline-color", &f, zoom, {}).withAlpha(float(opacity));
    if (!fill.isVisible() && !outline.isVisible())
        return;
    for (const mapstyle::StylePolygon &polygon : f.geometry.polygons) {
        QList<QList<MapCoordinate>> rings;
        for (const mapstyle::StyleLine &ring : polygon)
            rings.append(coordinates(ring, true));
        MapOverlay o = MapOverlay::polygon(std::move(rings), fill, outline, 1.0);
        o.order = order;
        out.append(std::move(o));
    }
}

void addLine(const mapstyle::StyleLayer &layer, const StyleFeature &f, double zoom, double order,
    QList<MapOverlay> &out)
{
    const double opacity = std::clamp(VectorPaint::number(layer, u"line-opacity", &f, zoom, 1), 0.0, 1.0);
    const MapColor color
        = VectorPaint::color(layer, u"line-color", &f, zoom, MapColor::fromRgb(0)).withAlpha(float(opacity));
    const double width = VectorPaint::number(layer, u"line-width", &f, zoom, 1);
    if (!color.isVisible() || !(width > 0))
        return;
    const double blur = std::max(0.0, VectorPaint::number(layer, u"line-blur", &f, zoom, 0));
    QList<double> dashes;
    for (double d : VectorPaint::numbers(layer, u"line-dasharray", &f, zoom))
        dashes.append(std::max(d, 0.0) * width);
    const bool roundCaps = VectorPaint::text(layer, u"line-cap", &f, zoom) == u"round";
    const bool roundJoins = VectorPaint::text(layer, u"line-join", &f, zoom) == u"round";

    auto stroke = [&](const QList<MapCoordinate> &points, bool closed) {
        // Passes of growing width: the core has every pass on it, the fringe fewer, so alpha
        // falls off towards the edge over the blur width.
        const int passes = blur > 0 ? kBlurPasses : 1;
        const float passAlpha = passes == 1
            ? 1.0f
            : float(1.0 - std::pow(1.0 - double(color.alpha), 1.0 / passes)) / color.alpha;
        for (int i = 0; i < passes; ++i) {
            const double w
                = passes == 1 ? width : std::max(0.5, width - blur) + 2.0 * blur * double(i + 1) / passes;
            MapOverlay o;
            o.kind = closed ? MapOverlay::Kind::Polygon : MapOverlay::Kind::Polyline;
            o.rings = { points };
            o.stroke = color.withAlpha(passAlpha);
            o.lineWidth = w;
            o.dashPattern = dashes;
            o.roundCaps = roundCaps || passes > 1;
            o.roundJoins = roundJoins || passes > 1;
            o.order = order;
            out.append(std::move(o));
        }
    };
    for (const mapstyle::StyleLine &line : f.geometry.lines)
        stroke(coordinates(line, false), false);
    for (const mapstyle::StylePolygon &polygon : f.geometry.polygons) {
        for (const mapstyle::StyleLine &ring : polygon)
            stroke(coordinates(ring, true), true);
    }
}

} // namespace

QList<MapOverlay> VectorFlatLayer::overlays(
    const mapstyle::StyleLayer &layer, const std::vector<StyleFeature> &features, double zoom, double order)
{
    QList<MapOverlay> out;
    if (layer.type != StyleLayerType::fill && layer.type != StyleLayerType::line)
        return out;
    for (const StyleFeature &f : features) {
        if (!layer.passes(f, zoom))
            continue;
        if (layer.type == StyleLayerType::fill)
            addFill(layer, f, zoom, order, out);
        else
            addLine(layer, f, zoom, order, out);
    }
    return out;
}

} // namespace qvn::vectormap
