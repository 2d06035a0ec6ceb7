// SPDX-License-Identifier: MIT
#include "profile/avatarpainter.h"

#include "profile/avatar/engine/avatarfigurelayout.h"
#include "ui/appfonts.h"
#include "ui/symboltable.h"
#include "ui/themecolor.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <cmath>

namespace qvn {
namespace {

// Draws a round avatar in layers: a photo, or a disc carrying a figure or an initial, then a ring,
// all clipped to the circle, and last a badge with the clip off. The painter's paint method picks
// the content and hands figures to paintFigure, which asks AvatarFigureLayout for shapes and draws
// them in list order. The helpers leave their pen, brush and font set, so both public drawing
// methods save and restore the painter around them. The geometry and badge rules use only their
// arguments.
QColor argb(quint32 value)
{
    // fromRgba keeps the alpha byte; building a QColor straight from the number would make it
    // opaque.
    return QColor::fromRgba(value);
}

// Runs clockwise from the top-left corner. Qt measures angles counter-clockwise from three
// o'clock, hence the negative sweeps. The radii are not clamped: twice each must fit the width,
// and their sum the height.
QPainterPath roundedPath(const QRectF &r, qreal top, qreal bottom)
{
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

// The lower half of a capsule's outline: down the left end, along the bottom, up the right.
QPainterPath smilePath(const QRectF &r)
{
    // A 40 × 20 rect gives radius 10: the path starts at (0, 10), curves to (10, 20), runs to (30,
    // 20) and curves up to (40, 10).
    const qreal radius = std::min(r.width(), r.height()) / 2;
    QPainterPath path;
    path.moveTo(r.left(), r.center().y());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
    path.lineTo(r.right() - radius, r.bottom());
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, 90);
    return path;
}

void paintShape(QPainter &p, const AvatarShape &shape)
{
    // A shape is either outlined or filled: with a stroke colour its fill is ignored.
    if (shape.stroke != 0) {
        QPen pen(argb(shape.stroke), shape.strokeWidth);
        // Flat caps end an open curve exactly at its end point; QPen's default square cap would
        // add half the pen width.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(shape.fill));
    }
    switch (shape.kind) {
    // Both kinds share one call, since the pen and brush set above already decide between outline
    // and solid.
    case AvatarShape::Kind::ellipse:
    case AvatarShape::Kind::ring:
        p.drawEllipse(shape.rect);
        return;
    case AvatarShape::Kind::roundedRect:
        p.drawPath(roundedPath(shape.rect, shape.radius, shape.bottomRadius));
        return;
    case AvatarShape::Kind::triangle: {
        const auto corners = AvatarFigureLayout::triangle(shape.rect);
        p.drawPolygon(corners.data(), int(corners.size()));
        return;
    }
    case AvatarShape::Kind::smile:
        p.drawPath(smilePath(shape.rect));
        return;
    case AvatarShape::Kind::arch:
        // drawArc counts in sixteenths of a degree, so this is the upper half, from right to left.
        // It uses no brush, so an arch without a stroke colour draws nothing.
        p.drawArc(shape.rect, 0, 180 * 16);
        return;
    }
}

void paintInitial(QPainter &p, const QRectF &square, const QString &name, const QColor &colour)
{
    const QString letter = AvatarPainter::initial(name);
    if (letter.isEmpty())
        return;
    QFont font(AppFonts::shared()->displayFamily());
    // A circle 100 wide gives 42 pixels. The floor of 1 matters because QFont rejects a pixel size
    // of zero.
    font.setPixelSize(std::max(1, int(std::lround(0.42 * square.width()))));
    font.setWeight(QFont::Bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(square, Qt::AlignCenter, letter);
}

void paintBadge(QPainter &p, const QRectF &square, AvatarPose pose, const AvatarColors &colors)
{
    const QRectF disc = AvatarPainter::badgeRect(square);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.badge);
    p.drawEllipse(disc);
    // The rim lies inside the disc's edge.
    QPen rim(colors.badgeBorder, 1.5);
    p.setPen(rim);
    p.setBrush(Qt::NoBrush);
    // The 1.5 pen reaches 0.75 to each side of its path, so this inset puts its outer edge on the
    // disc's edge.
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    QFont font(AppFonts::shared()->iconFamily());
    // Scaled from the avatar, not the disc: at size 100 the disc is 36 across and the symbol 20.
    font.setPixelSize(std::max(1, int(std::lround(0.2 * square.width()))));
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(colors.badgeSymbol);
    p.drawText(disc, Qt::AlignCenter, SymbolTable::glyph(badgeSymbol(pose).value_or(QString())));
}

} // namespace

AvatarColors AvatarColors::resolve(bool dark, bool parchment)
{
    using T = ThemeColor::Token;
    // The values fill the struct by position, so they must keep its field order; all are QColor,
    // and the compiler would not notice a swap.
    return { ThemeColor::resolve(T::accentTint, dark, parchment),
        ThemeColor::resolve(T::accentDeep, dark, parchment), ThemeColor::resolve(T::accent, dark, parchment),
        ThemeColor::resolve(T::onAccent, dark, parchment), ThemeColor::resolve(T::surface, dark, parchment) };
}

// Sets neither antialiasing nor a clip; paint has done both before it calls this, and a direct
// caller must do so itself.
void AvatarPainter::paintFigure(
    QPainter &p, const QRectF &space, const AvatarSpec &spec, qreal rise, const QColor &disc)
{
    const qreal s = std::min(space.width(), space.height());
    // Written as a negation so that a NaN side returns too.
    if (!(s > 0))
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(space.topLeft(), QSizeF(s, s)));
    // Comes after the disc is drawn, so only the figure bobs while the disc stays still. Y grows
    // downwards, hence the minus sign for a rise.
    p.translate(space.topLeft() + QPointF(0, -AvatarFigureLayout::kBobRise * s * std::clamp(rise, 0.0, 1.0)));
    for (const AvatarShape &shape : AvatarFigureLayout::shapes(spec, s))
        paintShape(p, shape);
    p.restore();
}

void AvatarPainter::paint(QPainter &p, const QRectF &square, const AvatarPicture &picture)
{
    const qreal size = std::min(square.width(), square.height());
    if (!(size > 0))
        return;
    const QRectF circle(square.topLeft(), QSizeF(size, size));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip, Qt::IntersectClip);
    if (!picture.photo.isNull()) {
        const QSizeF source = picture.photo.size();
        // The larger ratio covers the circle: a 400 × 200 photo at size 100 scales by 0.5 to 200 ×
        // 100, and the clip cuts 50 from each side.
        const qreal scale = std::max(size / source.width(), size / source.height()); // fill
        const QSizeF drawn = source * scale;
        p.drawImage(
            QRectF(circle.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture.photo);
    } else if (picture.figure) {
        paintFigure(p, circle, *picture.figure, picture.rise, picture.colors.disc);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(picture.colors.disc);
        p.drawEllipse(circle);
        paintInitial(p, circle, picture.name, picture.colors.initials);
    }
    if (picture.ring.alpha() > 0) {
        const qreal width = ringWidth(size);
        p.setPen(QPen(picture.ring, width));
        p.setBrush(Qt::NoBrush);
        // The inset of half the pen width keeps the whole stroke within the clip; on the circle
        // itself its outer half would be cut off.
        p.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    // The badge reaches past the circle, so the clip must be off before it is drawn.
    p.setClipping(false);
    if (picture.badge && *picture.badge != AvatarPose::idle)
        paintBadge(p, circle, *picture.badge, picture.colors);
    p.restore();
}

QString AvatarPainter::initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Cutting at a grapheme boundary keeps a letter with its combining marks, or a multi-part
    // emoji, in one piece.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

bool AvatarPainter::showsBadge(bool animated, AvatarPose pose, qreal size)
{
    return animated && pose != AvatarPose::idle && size >= 32;
}

qreal AvatarPainter::ringWidth(qreal size)
{
    // The floor takes over below a size of about 33: at 32 the fraction gives only 1.92.
    return std::max(0.06 * size, 2.0);
}

QRectF AvatarPainter::badgeRect(const QRectF &square)
{
    const qreal size = std::min(square.width(), square.height());
    const qreal side = 0.36 * size;
    // For size 100 at the origin the corner is (104, 104) and the side 36, so the badge spans 68
    // to 104 on both axes.
    const QPointF corner = square.topLeft() + QPointF(size, size) * 1.04;
    return QRectF(corner - QPointF(side, side), QSizeF(side, side));
}

} // namespace qvn
