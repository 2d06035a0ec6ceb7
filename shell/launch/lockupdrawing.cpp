// SPDX-License-Identifier: MIT
#include "shell/launch/lockupdrawing.h"

#include "shell/launch/easing.h"
#include "ui/pinpaths.h"
#include "ui/themecolor.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

using easing::clamp01;
using easing::smoothstep;

constexpr double kDesignScale = 2.75;
constexpr double kDesignShift = -13.75;
constexpr double kLockupHeight = 88;
constexpr double kTextLeft = 68.5;
// The pin's letters are centred on design y 12.6; the word mark's capitals centre there too.
constexpr double kCapCentre = 34.65;
constexpr double kPinCentreX = 30.25;

const QTransform &designToLockup()
{
    static const QTransform m(kDesignScale, 0, 0, kDesignScale, kDesignShift, 0);
    return m;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(clamp01(alpha)));
    return c;
}

struct Colours
{
    QColor accent, accentSoft, primaryInk, mutedInk;
};

Colours colours(const LockupLook &look)
{
    using T = ThemeColor::Token;
    return { ThemeColor::resolve(T::accent, look.dark, look.parchment),
        ThemeColor::resolve(T::accentBright, look.dark, look.parchment),
        ThemeColor::resolve(T::textPrimary, look.dark, look.parchment),
        ThemeColor::resolve(T::textSecondary, look.dark, look.parchment) };
}

// A wave y(x) from x0 to x1 (every 0.5, the last sample at x1) closed along the floor y0, in
// design units, mapped into lockup units.
template <typename Wave> QPolygonF waveRegion(Wave y, double x0, double x1, double y0)
{
    QPolygonF polygon;
    polygon.reserve(int(std::max(0.0, (x1 - x0) * 2)) + 4);
    polygon << QPointF(x0, y0);
    for (double x = x0; x < x1; x += 0.5)
        polygon << QPointF(x, y(x));
    polygon << QPointF(x1, y(x1)) << QPointF(x1, y0);
    return designToLockup().map(polygon);
}

struct Liquid
{
    double surface = 0;
    double amplitude = 0;
    double tilt = 0;
    double pivot = 0;
    double t = 0;

    double back(double x) const
    {
        return surface - 0.8 * amplitude + 0.8 * tilt * (x - pivot)
            + 0.75 * amplitude * std::sin(0.2732 * x - 2.4 * t + 1.3);
    }
    double front(double x) const
    {
        return surface + tilt * (x - pivot) + 0.95 * amplitude * std::sin(3.2 * t + 0.3696 * x)
            + 0.2375 * amplitude * std::sin(0.8607 * x - 1.7 * t);
    }
};

Liquid liquidFor(const SplashFrameValues &v, const LockupFillTable::Table &fill)
{
    const double a = v.waveAmplitude;
    // Near full the surface rises above the pin's top, so no gap stays under the rim.
    const double lift = smoothstep(clamp01((v.level - 0.86) / 0.14)) * (1.3 * a + 0.6);
    return { LockupFillTable::surfaceY(fill, v.level) - lift, a, v.tilt, v.tiltPivot, v.elapsed };
}

struct WordMark
{
    QFontMetricsF metrics;
    QString first, second;
    double firstWidth = 0;
    double width = 0;
    double height = 0;
    /// Where the word mark's top left sits, x at 68.5.
    double top = 0;
};

// The word mark in two colours as an image at `scale` device pixels per unit. Qt draws glyphs
// this large (30 at a scale of 3) as paths on every call, which would take most of a frame;
// the few colourings a splash uses are drawn once and kept. A copy (shared data) is handed out:
// render threads of several windows may draw at once.
QImage wordImage(
    const WordMark &w, const QFont &font, const QColor &first, const QColor &second, double scale)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QMutexLocker lock(&mutex);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(font.key(), w.first, w.second)
                            .arg(first.rgba())
                            .arg(second.rgba())
                            .arg(scale);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() > 32)
        cache.clear();
    const QSize pixels(int(std::ceil(w.width * scale)) + 2, int(std::ceil(w.height * scale)) + 2);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(first);
    p.drawText(QPointF(0, w.metrics.ascent()), w.first);
    p.setPen(second);
    p.drawText(QPointF(w.firstWidth, w.metrics.ascent()), w.second);
    p.end();
    return *cache.insert(key, image);
}

void drawWordMark(
    QPainter &p, const WordMark &w, const QFont &font, const QColor &first, const QColor &second)
{
    const QTransform device = p.combinedTransform();
    const double scale = std::max(std::hypot(device.m11(), device.m12()), 0.01);
    p.drawImage(QPointF(kTextLeft, w.top), wordImage(w, font, first, second, scale));
}

void drawMark(QPainter &p, const LockupShapes &s, const SplashFrameValues &v, const Liquid &liquid,
    const Colours &c, const LockupLook &look, const QRectF &bounds)
{
    QPainterPath liquidPath;
    liquidPath.setFillRule(Qt::WindingFill);
    const QPolygonF back = waveRegion([&](double x) { return liquid.back(x); }, 4, 28, 31);
    const QPolygonF front = waveRegion([&](double x) { return liquid.front(x); }, 4, 28, 31);
    liquidPath.addPolygon(back);
    liquidPath.closeSubpath();
    liquidPath.addPolygon(front);
    liquidPath.closeSubpath();

    const double opacity = p.opacity();
    p.fillPath(s.withLetters, withAlpha(c.accent, look.dark ? 0.2 : 0.13));

    // Letters above the liquid: Qt has no clip that subtracts, so the clip is the bounds minus
    // the liquid.
    p.save();
    QPainterPath outside;
    outside.addRect(bounds);
    p.setClipPath(outside.subtracted(liquidPath));
    p.fillPath(s.letters, c.accent);
    p.restore();

    if (v.reveal < 1) {
        p.setOpacity(opacity * (1 - v.reveal));
        p.fillPath(s.letters, c.accent);
        p.setOpacity(opacity);
    }

    p.save();
    p.setOpacity(opacity * clamp01(v.reveal));
    p.setClipPath(s.withLetters);
    QPainterPath region;
    region.addPolygon(back);
    p.fillPath(region, c.accentSoft);
    region.clear();
    region.addPolygon(front);
    p.fillPath(region, c.accent);
    p.restore();

    p.fillPath(s.rim, c.accent);
    if (v.shine > 0) {
        p.setOpacity(opacity * std::min(v.shine, 1.0));
        p.fillPath(s.shine, c.accentSoft);
        p.setOpacity(opacity);
    }
}

WordMark measure(const LockupFont &font)
{
    WordMark word { QFontMetricsF(font.font), LockupDrawing::firstWord(), LockupDrawing::secondWord() };
    word.firstWidth = word.metrics.horizontalAdvance(word.first);
    word.width = word.firstWidth + word.metrics.horizontalAdvance(word.second);
    word.height = word.metrics.height();
    // The capitals centre on the pin's letters.
    word.top = kCapCentre + font.capHeight / 2 - word.metrics.ascent();
    return word;
}

// The faint word mark, then the full one: cross-faded under Reduce Motion, otherwise filled by
// the liquid (mid-tone between the back and the front wave, full colour below the front).
void drawWord(QPainter &p, const WordMark &word, const QFont &font, const SplashFrameValues &v,
    const Liquid &liquid, const Colours &c, const LockupLook &look)
{
    const double opacity = p.opacity();
    drawWordMark(p, word, font, withAlpha(c.primaryInk, look.dark ? 0.22 : 0.16),
        withAlpha(c.accent, look.dark ? 0.32 : 0.24));
    if (look.reduceMotion) {
        p.setOpacity(opacity * clamp01(v.reveal));
        drawWordMark(p, word, font, c.primaryInk, c.accent);
        p.setOpacity(opacity);
        return;
    }
    const double x0 = (kTextLeft - kDesignShift) / kDesignScale - 1;
    const double x1 = (word.width + kTextLeft - kDesignShift) / kDesignScale + 1;
    const double y0 = (word.top + word.height) / kDesignScale + 2;
    QPainterPath back, front;
    back.addPolygon(waveRegion([&](double x) { return liquid.back(x); }, x0, x1, y0));
    front.addPolygon(waveRegion([&](double x) { return liquid.front(x); }, x0, x1, y0));
    p.save();
    p.setClipPath(back);
    drawWordMark(p, word, font, c.mutedInk, c.accentSoft);
    p.restore();
    p.save();
    p.setClipPath(front);
    drawWordMark(p, word, font, c.primaryInk, c.accent);
    p.restore();
}

} // namespace

LockupShapes LockupShapes::fromDesign(
    const QPainterPath &outline, const QPainterPath &letters, const QPainterPath &light)
{
    const QTransform &m = designToLockup();
    LockupShapes s;
    s.outline = m.map(outline);
    s.outline.setFillRule(Qt::WindingFill);
    s.letters = m.map(letters);
    s.letters.setFillRule(Qt::OddEvenFill);
    s.withLetters = s.outline;
    s.withLetters.addPath(s.letters);
    s.withLetters.setFillRule(Qt::OddEvenFill);
    s.light = m.map(light);
    // Both stay the same from frame to frame: the rim is the inner half of the outline stroked
    // 6.05 wide, the highlight never reaches into a letter.
    QPainterPathStroker stroker;
    stroker.setWidth(2.2 * kDesignScale);
    s.rim = stroker.createStroke(s.outline).intersected(s.outline);
    s.shine = s.light.intersected(s.withLetters);
    s.fill = LockupFillTable::build(outline);
    return s;
}

const LockupShapes &LockupShapes::brand()
{
    static const LockupShapes shapes
        = fromDesign(PinPaths::outline(), PinPaths::letters(), PinPaths::light());
    return shapes;
}

double LockupDrawing::fitFactor(double canvasWidth, double textWidth)
{
    const double lockupWidth = textWidth + kTextLeft;
    if (!(lockupWidth > 0) || !std::isfinite(canvasWidth))
        return 0;
    return std::clamp((canvasWidth - 32) / lockupWidth, 0.0, 1.0);
}

QString LockupDrawing::firstWord()
{
    return QCoreApplication::translate("LockupDrawing", "Vismo");
}

QString LockupDrawing::secondWord()
{
    return QCoreApplication::translate("LockupDrawing", "QHV");
}

void LockupDrawing::draw(QPainter &painter, QSizeF size, const SplashFrameValues &v, const LockupFont &font,
    const LockupLook &look, const LockupShapes &shapes)
{
    const WordMark word = measure(font);
    const double lockupWidth = word.width + kTextLeft;
    const double f = fitFactor(size.width(), word.width);
    if (f <= 0 || size.height() <= 0 || !(v.opacity > 0))
        return;

    const Colours c = colours(look);
    const Liquid liquid = liquidFor(v, shapes.fill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(clamp01(v.opacity));
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(f, f);
    painter.translate(-lockupWidth / 2, -kLockupHeight / 2);

    if (!shapes.outline.isEmpty()) {
        // The pin scales about the middle of its box; the word mark does not scale.
        painter.save();
        painter.translate(kPinCentreX, kLockupHeight / 2);
        const double scale = std::isfinite(v.markScale) ? std::max(v.markScale, 0.0) : 1.0;
        painter.scale(scale, scale);
        painter.translate(-kPinCentreX, -kLockupHeight / 2);
        drawMark(painter, shapes, v, liquid, c, look, QRectF(-100, -100, 260, 300));
        painter.restore();
    }
    drawWord(painter, word, font.font, v, liquid, c, look);
    painter.restore();
}

} // namespace qvn
