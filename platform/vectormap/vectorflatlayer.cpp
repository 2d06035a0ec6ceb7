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

// Number of strokes addLine() draws for a line with a "line-blur" above zero, and the number of
// steps it divides the blur into. Raising it adds that many more overlays for each blurred line or
// ring.
constexpr int kBlurPasses = 4;

/// A ring's closing point (equal to its first) is left out: the view core closes rings itself.
QList<MapCoordinate> coordinates(const mapstyle::StyleLine &line, bool ring)
{
    QList<MapCoordinate> out;
    out.reserve(qsizetype(line.size()));
    // Style points hold longitude in x and latitude in y, while MapCoordinate takes the latitude
    // first, so the two swap places here.
    for (const mapstyle::StylePoint &p : line)
        out.append({ p.y, p.x });
    // The size test keeps a ring of one point, whose front and back are the same element, from
    // being emptied.
    if (ring && out.size() > 1 && out.front() == out.back())
        out.removeLast();
    return out;
}

void addFill(
    bool outlined, VectorLayerPaint &paint, const StyleFeature &f, double order, QList<MapOverlay> &out)
{
    if (f.geometryType() != StyleGeometryType::polygon)
        return;
    const double opacity = std::clamp(paint.number(u"fill-opacity", &f, 1), 0.0, 1.0);
    const MapColor fill = paint.color(u"fill-color", &f, MapColor::fromRgb(0)).withAlpha(float(opacity));
    MapColor outline;
    if (outlined)
        outline = paint.color(u"fill-outline-color", &f, {}).withAlpha(float(opacity));
    // A transparent fill with a visible outline still has to be drawn, so a feature is dropped
    // only when neither colour shows.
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

void addLine(VectorLayerPaint &paint, const StyleFeature &f, double order, QList<MapOverlay> &out)
{
    const double opacity = std::clamp(paint.number(u"line-opacity", &f, 1), 0.0, 1.0);
    const MapColor color = paint.color(u"line-color", &f, MapColor::fromRgb(0)).withAlpha(float(opacity));
    const double width = paint.number(u"line-width", &f, 1);
    // Written as !(width > 0) so that a NaN width is refused along with zero and negative ones.
    if (!color.isVisible() || !(width > 0))
        return;
    const double blur = std::max(0.0, paint.number(u"line-blur", &f, 0));
    QList<double> dashes;
    // Dash lengths come in line widths: at width 3, the pattern 2, 1 becomes 6, 3. The style's own
    // width is used, not a pass's, so the blur passes of one line share one pattern. Negative
    // entries become 0.
    for (double d : paint.numbers(u"line-dasharray", &f))
        dashes.append(std::max(d, 0.0) * width);
    const bool roundCaps = paint.text(u"line-cap", &f) == u"round";
    const bool roundJoins = paint.text(u"line-join", &f) == u"round";

    auto stroke = [&](const QList<MapCoordinate> &points, bool closed) {
        // Passes of growing width: the core has every pass on it, the fringe fewer, so alpha
        // falls off towards the edge over the blur width.
        const int passes = blur > 0 ? kBlurPasses : 1;
        const float passAlpha = passes == 1
            ? 1.0f
            : float(1.0 - std::pow(1.0 - double(color.alpha), 1.0 / passes)) / color.alpha;
        for (int i = 0; i < passes; ++i) {
            // With width 4 and blur 2 the four passes are 3, 4, 5 and 6 wide. The 0.5 floor keeps
            // the base width positive when the blur is as wide as the line or wider.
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
    // Polygon features in a line layer have their holes stroked as well as their outer rings, each
    // as a closed outline of its own.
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
    VectorLayerPaint paint(layer, zoom);
    // Asked once for the layer: addFill() looks up an outline colour only when the style sets one,
    // and otherwise keeps a default MapColor.
    const bool outlined = layer.paintProperty(u"fill-outline-color").isSet();
    for (const StyleFeature &f : features) {
        // The filter sees the same zoom as the paint values, so both describe one moment of the
        // map.
        if (!layer.passes(f, zoom))
            continue;
        if (layer.type == StyleLayerType::fill)
            addFill(outlined, paint, f, order, out);
        else
            addLine(paint, f, order, out);
    }
    return out;
}

} // namespace qvn::vectormap
