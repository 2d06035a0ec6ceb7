// SPDX-License-Identifier: MIT
#include "map/markerart.h"

#include "map/mappalette.h"
#include "ui/appfonts.h"
#include "ui/markerdrawing.h"
#include "ui/pathdata.h"
#include "ui/pinpaths.h"
#include "ui/symboltable.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

using Token = ThemeColor::Token;

// Draws the marker bitmaps and keeps them in four caches. A public image method builds a key from
// its arguments, looks it up, and only on a miss calls a renderer, whose result it inserts. The
// renderers share canvas for a transparent image measured in points, token and rim for colours,
// drawSymbol for icon glyphs and drawShadow for blurred shadows. All of them depend on g_scale,
// which is fixed by setScreenScale or by the first call of screenScale; it is not part of the
// keys, so it has to be settled before the first image.
std::optional<qreal> g_scale;

// The spelling used for flags inside cache keys.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QColor token(Token t, bool dark, bool parchment)
{
    return ThemeColor::resolve(t, dark, parchment);
}

/// The rim around pins and the dot: `surface` in the parchment theme, else white.
QColor rim(bool dark, bool parchment)
{
    return parchment ? token(Token::surface, dark, parchment) : QColor(Qt::white);
}

QImage canvas(QSizeF points)
{
    const qreal scale = MarkerArt::screenScale();
    // Rounded up so that a fractional scale cuts nothing off: 54 points at 1.25 are 67.5 pixels,
    // so the image gets 68.
    QImage image(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // From here on a painter on this image works in points, and the renderers need no scaling of
    // their own.
    image.setDevicePixelRatio(scale);
    return image;
}

void ensureFonts()
{
    // A static local runs the registration once, on the first call; later calls cost only a check.
    static const bool registered = AppFonts::registerBundledFonts();
    Q_UNUSED(registered)
}

/// The glyph of `symbol` in the icon font at `pixelSize`, centred on `centre`; nothing for a
/// symbol the table lacks.
void drawSymbol(
    QPainter &painter, const QString &symbol, qreal pixelSize, QPointF centre, const QColor &color)
{
    if (!SymbolTable::contains(symbol))
        return;
    ensureFonts();
    QFont font(AppFonts::shared()->iconFamily());
    // QFont needs a pixel size above zero. The size is a whole number, so the small pin's 0.3 * 44
    // = 13.2 becomes 13.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    const QString glyph = SymbolTable::glyph(symbol);
    const qreal width = metrics.horizontalAdvance(glyph);
    // drawText takes the baseline, not the top. With ascent 9, descent 3 and a centre at 12, the
    // baseline is 12 - 6 + 9 = 15, so the line spans 6 to 18 and is centred on 12.
    const qreal baseline = centre.y() - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(centre.x() - width / 2, baseline), glyph);
    painter.restore();
}

/// Three box blurs of radius r over every channel approximate a Gaussian of sigma ≈ r.
void boxBlur(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    // Long enough for a row or a column, so one buffer serves both directions.
    QList<quint32> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass blurs along the rows and then along the columns, which together make a square
        // blur.
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int outer = horizontal ? h : w, inner = horizontal ? w : h;
            for (int o = 0; o < outer; ++o) {
                // Pixel i of the current line: along row o when horizontal, down column o
                // otherwise.
                const auto at = [&](int i) -> QRgb & {
                    return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(o))[i]
                                      : reinterpret_cast<QRgb *>(image.scanLine(i))[o];
                };
                // The line is copied first because results are written in place, while the running
                // sum still needs the old values of pixels already overwritten.
                for (int i = 0; i < inner; ++i)
                    line[i] = at(i);
                int sum[4] = { 0, 0, 0, 0 };
                const auto addPixel = [&](int i, int sign) {
                    // Pixels beyond the edge add nothing, yet the divisor stays the full window,
                    // so they count as transparent and the blur fades out at the border.
                    if (i < 0 || i >= inner)
                        return;
                    const QRgb p = line[i];
                    sum[0] += sign * qAlpha(p);
                    sum[1] += sign * qRed(p);
                    sum[2] += sign * qGreen(p);
                    sum[3] += sign * qBlue(p);
                };
                // Fills the window around pixel 0; afterwards it slides, so the cost per pixel
                // does not grow with the radius.
                for (int i = -radius; i <= radius; ++i)
                    addPixel(i, 1);
                const int count = 2 * radius + 1;
                for (int i = 0; i < inner; ++i) {
                    // With radius 1 and alphas 0, 255, 0 the window sum is 255 at each of the
                    // three pixels, giving 255 / 3 = 85 for each. The values are premultiplied and
                    // share one divisor, so no colour channel can exceed its alpha.
                    at(i) = qRgba(sum[1] / count, sum[2] / count, sum[3] / count, sum[0] / count);
                    addPixel(i - radius, -1);
                    addPixel(i + radius + 1, 1);
                }
            }
        }
    }
}

// The highlight in the dot's 40-unit design square, parsed once. It reaches outside the dot, so
// renderMeDot clips it.
const QPainterPath &dotHighlight()
{
    static const QPainterPath path
        = parsePathData(QStringLiteral("M6,6 L34,6 L34,10 C26,14 22,20 19,34 L6,34Z"));
    return path;
}

// Paints from back to front: shadow, rim, body, highlight, symbol. The order matters because each
// layer covers part of the one before.
QImage renderPin(const QString &symbol, bool dark, bool large, bool parchment)
{
    const qreal side = large ? 65 : 54;
    QImage image = canvas({ side, side });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Leaves 5 points on each side for the rim and the shadow. A small pin has s = 44, so the
    // 32-unit design is scaled by 1.375; a large one has s = 55.
    const qreal s = side - 10;
    const qreal x0 = (side - s) / 2, y0 = (side - s) / 2;
    QTransform design;
    design.translate(x0, y0);
    design.scale(s / 32, s / 32);
    QPainterPath outline = design.map(PinPaths::outline());
    // With the winding rule, overlapping parts that run the same way stay filled instead of
    // cutting holes.
    outline.setFillRule(Qt::WindingFill);

    QPainterPathStroker stroker;
    stroker.setWidth(2.5);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The shadow is cast by the body together with its rim; the body alone would give one that is
    // too narrow.
    const QPainterPath rimShape = outline.united(stroker.createStroke(outline));
    MarkerArt::drawShadow(
        painter, rimShape, { side, side }, MarkerArt::screenScale(), QColor(0, 0, 0, 56), { 0, 2 }, 3);
    painter.fillPath(outline, rim(dark, parchment));
    painter.strokePath(outline, QPen(rim(dark, parchment), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Covers the inner half of the 2.5-point stroke, so 1.25 points of rim stay visible outside
    // the outline.
    painter.fillPath(outline, token(Token::accent, dark, parchment));
    painter.save();
    // Keeps the highlight inside the body; save and restore lift the clip again before the symbol
    // is drawn.
    painter.setClipPath(outline);
    painter.fillPath(design.map(PinPaths::light()), token(Token::accentBright, dark, parchment));
    painter.restore();
    drawSymbol(
        painter, symbol, 0.3 * s, { x0 + 0.5 * s, y0 + 0.4 * s }, token(Token::onAccent, dark, parchment));
    return image;
}

QImage renderMeDot(bool dark, bool parchment)
{
    const qreal side = 44;
    QImage image = canvas({ side, side });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = std::min<qreal>(side, 36);
    // The 40-unit design is drawn 36 points wide, so a unit is 0.9 points and the margin is 4. The
    // ring is then 25.2 points across and the dot 19.8, which leaves a rim of 2.7.
    const qreal u = s / 40;
    const qreal x0 = (side - s) / 2, y0 = (side - s) / 2;
    QPainterPath ring;
    ring.addEllipse(QRectF(x0 + 6 * u, y0 + 6 * u, 28 * u, 28 * u));
    MarkerArt::drawShadow(
        painter, ring, { side, side }, MarkerArt::screenScale(), QColor(0, 0, 0, 64), { 0, 1 }, 2);
    painter.fillPath(ring, rim(dark, parchment));
    QPainterPath dot;
    dot.addEllipse(QRectF(x0 + 9 * u, y0 + 9 * u, 22 * u, 22 * u));
    painter.fillPath(dot, token(Token::accent, dark, parchment));
    painter.save();
    painter.setClipPath(dot);
    QTransform design;
    design.translate(x0, y0);
    design.scale(u, u);
    painter.fillPath(design.map(dotHighlight()), token(Token::accentBright, dark, parchment));
    painter.restore();
    return image;
}

// The width follows from the label, so the text is measured before the canvas is made.
QImage renderTransition(bool lift, std::optional<bool> up, const QString &label, bool dark, bool parchment)
{
    const QColor fill = token(Token::accent, dark, parchment);
    const QColor onAccent = token(Token::onAccent, dark, parchment);
    ensureFonts();
    QFont font(AppFonts::shared()->textFamily());
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    QString text;
    // The arrow goes only with a label; without one the badge shows just the symbol, whatever the
    // direction.
    if (!label.isEmpty())
        text = (up ? (*up ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ")) : QString()) + label;
    const QFontMetricsF metrics(font);
    const qreal tw = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // A text 20.3 points wide is rounded up to 21 and gives 21 + 6 + 24 = 51 points.
    const qreal width = text.isEmpty() ? 24 : std::ceil(tw) + 6 + 24;
    QImage image = canvas({ width, 24 });
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Inset by half the 2-point stroke, so its outer edge meets the image border without being
    // cut.
    const QRectF capsule = QRectF(0, 0, width, 24).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(Qt::white, 2));
    QString symbol = lift ? QStringLiteral("elevator.fill") : QStringLiteral("figure.stairs");
    // drawSymbol would leave the badge blank for a symbol the table lacks, so another name is
    // tried first.
    if (!SymbolTable::contains(symbol))
        symbol = lift ? QStringLiteral("arrow.up.arrow.down.square.fill") : QStringLiteral("stairs");
    drawSymbol(painter, symbol, 11, { 12, 12 }, onAccent);
    if (!text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(onAccent);
        const qreal th = metrics.height();
        // The text starts at 21, past the symbol centred at 12, and its box is a point wider than
        // the rounded text. The height is centred by hand, as the text is aligned to the top.
        painter.drawText(QRectF(21, (24 - th) / 2, std::ceil(tw) + 1, th),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return image;
}

/// The pin with a round badge on its head's upper right counting the markers it stands for
/// ("99+" above 99): the badge in `onAccent` with an `accent` rim and figures, so it reads on
/// the pin and on the map around it.
QImage renderGroupPin(const QString &symbol, int count, bool dark, bool parchment)
{
    // A freshly rendered pin, not the cached one, so the badge is never painted onto the shared
    // plain pin.
    QImage image = renderPin(symbol, dark, false, parchment);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    ensureFonts();
    QFont font(AppFonts::shared()->textFamily());
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(std::max(count, 0));
    const QFontMetricsF metrics(font);
    const qreal height = 18;
    // At least as wide as high: a figure 7 points wide gets a round 18-point badge, while a text
    // of 20 points gets a capsule 28 wide.
    const qreal width = std::max(height, std::ceil(metrics.horizontalAdvance(text)) + 8);
    // The right edge stays at 53 and wider badges grow to the left. Half of the 1.5-point rim
    // reaches 53.75, still inside the 54-point image.
    const QRectF badge(53 - width, 1, width, height);
    QPainterPath shape;
    shape.addRoundedRect(badge, height / 2, height / 2);
    painter.fillPath(shape, token(Token::onAccent, dark, parchment));
    painter.strokePath(shape, QPen(token(Token::accent, dark, parchment), 1.5));
    painter.setFont(font);
    painter.setPen(token(Token::accent, dark, parchment));
    painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, text);
    return image;
}

} // namespace

void MarkerArt::setScreenScale(qreal scale)
{
    // Zero, negative, infinite and NaN scales become 1, since the scale sets image sizes.
    g_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
}

qreal MarkerArt::screenScale()
{
    if (!g_scale) {
        // Without a GUI application there is no screen to ask, and the scale becomes 1. That
        // answer is kept as well, so an application created later does not change it.
        const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? QGuiApplication::primaryScreen()
            : nullptr;
        g_scale = screen ? screen->devicePixelRatio() : 1.0;
    }
    return *g_scale;
}

// A function-local static is built on first use, so the cache does not depend on the order in
// which globals are initialised. The three below work the same way.
MarkerImageCache &MarkerArt::pinCache()
{
    static MarkerImageCache cache;
    return cache;
}

MarkerImageCache &MarkerArt::meDotCache()
{
    static MarkerImageCache cache;
    return cache;
}

MarkerImageCache &MarkerArt::inkCache()
{
    static MarkerImageCache cache;
    return cache;
}

MarkerImageCache &MarkerArt::transitionCache()
{
    static MarkerImageCache cache;
    return cache;
}

QString MarkerArt::pinKey(const QString &symbol, bool dark, bool large, bool parchment)
{
    // A small dark pin of "stairs" outside the parchment theme gets
    // "stairs-true-false-false-false"; the third flag is constant.
    return symbol + u'-' + flag(dark) + u'-' + flag(large) + QStringLiteral("-false-") + flag(parchment);
}

QString MarkerArt::groupPinKey(const QString &symbol, int count, bool dark, bool parchment)
{
    // Counts above 99 all draw "99+", so 100 and 250 share one image. The prefix separates these
    // keys from plain pins in the same cache.
    return QStringLiteral("group-") + symbol + u'-' + QString::number(std::min(count, 100)) + u'-'
        + flag(dark) + u'-' + flag(parchment);
}

QString MarkerArt::meDotKey(bool dark, bool parchment)
{
    return flag(dark) + u'-' + flag(parchment);
}

QString MarkerArt::friendNameKey(const QString &name, bool dark)
{
    // Footstep keys in this cache begin with "true" or "false", so the prefix keeps the two kinds
    // apart.
    return QStringLiteral("friend-") + name + u'-' + flag(dark);
}

QString MarkerArt::footstepKey(bool left, const QColor &color, qreal size)
{
    QString number = QString::number(size, 'g', QLocale::FloatingPointShortest);
    // Whole sizes get a decimal, 14 becoming "14.0". Texts with a point or an exponent, and "nan"
    // or "inf", stay as they are.
    if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'n') && !number.contains(u'i'))
        number += QStringLiteral(".0");
    return flag(left) + u'-' + ThemeColor::hexString(color) + u'-' + number;
}

QString MarkerArt::transitionKey(
    bool lift, std::optional<bool> up, const QString &label, bool dark, bool parchment)
{
    // An absent direction has its own word, so it cannot share a key with down.
    const QString direction
        = up ? (*up ? QStringLiteral("up") : QStringLiteral("down")) : QStringLiteral("none");
    return QStringLiteral("tr-") + flag(lift) + u'-' + direction + u'-' + label + u'-' + flag(dark) + u'-'
        + flag(parchment);
}

const QImage &MarkerArt::pinMarkerImage(const QString &symbol, bool dark, bool large)
{
    // The theme is read on each call, so a switch of theme selects another key rather than an
    // outdated image.
    return pinMarkerImage(symbol, dark, large, ThemeStore::marauderActive());
}

const QImage &MarkerArt::pinMarkerImage(const QString &symbol, bool dark, bool large, bool parchment)
{
    const QString key = pinKey(symbol, dark, large, parchment);
    if (const QImage *cached = pinCache().find(key))
        return *cached;
    return pinCache().insert(key, renderPin(symbol, dark, large, parchment));
}

const QImage &MarkerArt::groupPinMarkerImage(const QString &symbol, int count, bool dark, bool parchment)
{
    const QString key = groupPinKey(symbol, count, dark, parchment);
    if (const QImage *cached = pinCache().find(key))
        return *cached;
    return pinCache().insert(key, renderGroupPin(symbol, count, dark, parchment));
}

const QImage &MarkerArt::meDotMarkerImage(bool dark)
{
    return meDotMarkerImage(dark, ThemeStore::marauderActive());
}

const QImage &MarkerArt::meDotMarkerImage(bool dark, bool parchment)
{
    const QString key = meDotKey(dark, parchment);
    if (const QImage *cached = meDotCache().find(key))
        return *cached;
    return meDotCache().insert(key, renderMeDot(dark, parchment));
}

const QImage &MarkerArt::friendNameMarkerImage(const QString &name, bool dark)
{
    const QString key = friendNameKey(name, dark);
    if (const QImage *cached = inkCache().find(key))
        return *cached;
    ensureFonts();
    const QString serif = AppFonts::shared()->serifFamily();
    // Falls back to the application's default font when the serif family is not installed.
    QFont font = QFontDatabase::hasFamily(serif) ? QFont(serif) : QFont();
    font.setItalic(true);
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QColor ink = MapPalette::ink(dark);
    const QColor ground = dark ? QColor(0x3D, 0x2C, 0x19) : QColor(0xF8, 0xEF, 0xD8);
    return inkCache().insert(
        key, MarkerDrawing::renderFriendBanner(name, font, ink, ground, ink, screenScale()));
}

const QImage &MarkerArt::footstepMarkerImage(bool left, const QColor &color, qreal size)
{
    const QString key = footstepKey(left, color, size);
    if (const QImage *cached = inkCache().find(key))
        return *cached;
    // Limits the bitmap to between 1 and 512 points and draws a size that is not finite at 14. The
    // key keeps the size as given, so 600 and 700 are stored separately though both are drawn at
    // 512.
    const qreal side = std::isfinite(size) ? std::clamp<qreal>(size, 1, 512) : 14;
    return inkCache().insert(key, MarkerDrawing::renderFootstep(left, color, side, screenScale()));
}

const QImage &MarkerArt::transitionMarkerImage(
    bool lift, std::optional<bool> up, const QString &label, bool dark)
{
    return transitionMarkerImage(lift, up, label, dark, ThemeStore::marauderActive());
}

const QImage &MarkerArt::transitionMarkerImage(
    bool lift, std::optional<bool> up, const QString &label, bool dark, bool parchment)
{
    const QString key = transitionKey(lift, up, label, dark, parchment);
    if (const QImage *cached = transitionCache().find(key))
        return *cached;
    return transitionCache().insert(key, renderTransition(lift, up, label, dark, parchment));
}

// Draws the moved shape into a mask of the same pixel size as the target, blurs it there and
// paints it at the origin. It lands on top of whatever is already drawn, so callers draw the
// shadow first.
void MarkerArt::drawShadow(QPainter &painter, const QPainterPath &shape, const QSizeF &sizePoints,
    qreal scale, const QColor &color, QPointF offset, qreal blur)
{
    QImage mask(int(std::ceil(sizePoints.width() * scale)), int(std::ceil(sizePoints.height() * scale)),
        QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The block ends the mask's painter before boxBlur works on the pixels directly.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing, true);
        maskPainter.scale(scale, scale);
        // Applied after the scale, so the offset counts in points: 2 points at scale 2 move the
        // shape 4 pixels.
        maskPainter.translate(offset);
        maskPainter.fillPath(shape, color);
    }
    // A blur of b points spreads about b / 2 either way.
    boxBlur(mask, int(std::lround(blur * scale / 2)));
    // Set only after the blur, whose radius is in pixels: 3 points at scale 2 give a radius of 3.
    // The ratio then makes the mask cover the target pixel for pixel.
    mask.setDevicePixelRatio(scale);
    painter.drawImage(QPointF(0, 0), mask);
}

} // namespace qvn
