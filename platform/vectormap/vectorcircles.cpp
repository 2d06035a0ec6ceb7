// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorcircles.h"

#include "platform/vectormap/vectorpaint.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace qvn::vectormap {

namespace {

// Turns the features of a circle layer into positioned disc pictures. For each feature that passes
// the filter, the paint values are evaluated into a look, the look's text key finds or creates its
// picture, and each valid point of the feature gets an entry with that picture. The picture store
// lives for one call only, so nothing carries over between zooms or pixel ratios.
struct CircleLook
{
    double radius = 5;
    map::MapColor fill;
    double strokeWidth = 0;
    map::MapColor stroke;

    // Must name each field that drawing reads, or two different looks would share a picture. The
    // pixel ratio is left out because it is the same throughout a call.
    [[nodiscard]] QString key() const
    {
        return QStringLiteral("%1/%2,%3,%4,%5/%6/%7,%8,%9,%10")
            .arg(radius)
            .arg(fill.red)
            .arg(fill.green)
            .arg(fill.blue)
            .arg(fill.alpha)
            .arg(strokeWidth)
            .arg(stroke.red)
            .arg(stroke.green)
            .arg(stroke.blue)
            .arg(stroke.alpha);
    }
};

QColor qColor(const map::MapColor &c)
{
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

QImage draw(const CircleLook &look, qreal dpr)
{
    const double outer = look.radius + look.strokeWidth;
    // One point of margin keeps the antialiased edge inside the picture.
    const int side = int(std::ceil((outer + 1) * 2 * dpr));
    // Side in pixels: radius 5 with stroke 2 at ratio 2 gives (7 + 1) × 2 × 2 = 32.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the drawing below is in points rather than pixels.
    image.setDevicePixelRatio(dpr);
    // A new QImage holds uninitialised pixels, which would show around the disc.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(side / dpr / 2, side / dpr / 2);
    if (look.strokeWidth > 0 && look.stroke.isVisible()) {
        // The stroke lies outside the radius; the fill is drawn over its inner part.
        painter.setBrush(qColor(look.stroke));
        // The inner disc is cut out of the ring, so a half-transparent fill does not show the
        // stroke's colour beneath it.
        QPainterPath ring;
        ring.addEllipse(centre, outer, outer);
        QPainterPath inside;
        inside.addEllipse(centre, look.radius, look.radius);
        painter.drawPath(ring.subtracted(inside));
    }
    if (look.fill.isVisible()) {
        painter.setBrush(qColor(look.fill));
        painter.drawEllipse(centre, look.radius, look.radius);
    }
    return image;
}

} // namespace

std::vector<VectorCircle> VectorCircles::circles(const mapstyle::StyleLayer &layer,
    const std::vector<mapstyle::StyleFeature> &features, double zoom, qreal devicePixelRatio)
{
    std::vector<VectorCircle> out;
    if (layer.type != mapstyle::StyleLayerType::circle || !(devicePixelRatio > 0))
        return out;
    VectorLayerPaint paint(layer, zoom);
    QHash<QString, QImage> pictures;
    for (const mapstyle::StyleFeature &f : features) {
        if (f.geometry.points.empty() || !layer.passes(f, zoom))
            continue;
        CircleLook look;
        // The upper limits on radius and stroke also bound the picture: at most (300 + 1) × 2 =
        // 602 points a side.
        look.radius = std::clamp(paint.number(u"circle-radius", &f, 5), 0.0, 200.0);
        look.strokeWidth = std::clamp(paint.number(u"circle-stroke-width", &f, 0), 0.0, 100.0);
        const float opacity = float(std::clamp(paint.number(u"circle-opacity", &f, 1), 0.0, 1.0));
        const float strokeOpacity
            = float(std::clamp(paint.number(u"circle-stroke-opacity", &f, 1), 0.0, 1.0));
        look.fill = paint.color(u"circle-color", &f, map::MapColor::fromRgb(0)).withAlpha(opacity);
        look.stroke
            = paint.color(u"circle-stroke-color", &f, map::MapColor::fromRgb(0)).withAlpha(strokeOpacity);
        // Neither value is negative after clamping, so this skips only looks where both are zero;
        // a zero radius with a stroke still draws.
        if (look.radius + look.strokeWidth <= 0)
            continue;
        const QString key = look.key();
        auto it = pictures.find(key);
        if (it == pictures.end())
            it = pictures.insert(key, draw(look, devicePixelRatio));
        for (const mapstyle::StylePoint &p : f.geometry.points) {
            // Style points hold longitude in x and latitude in y, while a map coordinate takes
            // latitude first.
            const map::MapCoordinate at { p.y, p.x };
            // QImage shares its pixels between copies, so many points with one look cost one
            // picture.
            if (at.isValid())
                out.push_back({ at, *it });
        }
    }
    return out;
}

} // namespace qvn::vectormap
