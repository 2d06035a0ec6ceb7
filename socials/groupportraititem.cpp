// SPDX-License-Identifier: MIT
#include "socials/groupportraititem.h"

#include "socials/rules/groupportraitrules.h"
#include "ui/symboltable.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn {

GroupPortraitItem::GroupPortraitItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Each property shares this one signal, so a single connection repaints for any of them.
    connect(this, &GroupPortraitItem::changed, this, [this] { update(); });
}

// Equal values stop here, which spares a repaint when a binding delivers the same value again.
// `symbol` is computed from the id, name and sports club, so the shared signal makes it be read
// again too.
template <typename T> void GroupPortraitItem::set(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void GroupPortraitItem::setGroupId(const QString &id)
{
    set(m_id, id);
}
void GroupPortraitItem::setName(const QString &name)
{
    set(m_name, name);
}
void GroupPortraitItem::setSportsClub(const QString &name)
{
    set(m_sportsClub, name);
}
void GroupPortraitItem::setAccent(const QColor &color)
{
    set(m_accent, color);
}
void GroupPortraitItem::setWedge(const QColor &color)
{
    set(m_wedge, color);
}
void GroupPortraitItem::setGlyph(const QColor &color)
{
    set(m_glyph, color);
}
void GroupPortraitItem::setIconFamily(const QString &family)
{
    set(m_iconFamily, family);
}

QString GroupPortraitItem::symbol() const
{
    return groupportrait::symbol(m_id, m_name, m_sportsClub);
}

void GroupPortraitItem::paint(QPainter *painter)
{
    // In an item of 100 × 60 the side is 60: the tile sits at the top left and the 40 to its right
    // stay unpainted.
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    const QRectF tile(0, 0, side, side);
    const double radius = 0.27 * side;
    QPainterPath rounded;
    rounded.addRoundedRect(tile, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // The clip set next rounds off both fills. The render hints were set before this save, so they
    // survive the restore and the outline is still antialiased.
    painter->save();
    painter->setClipPath(rounded);
    painter->fillRect(tile, m_accent);
    // The wedge in the top-left corner: along the top edge to a·side, a quadratic curve down to
    // b·side on the left edge, closed along that edge.
    const groupportrait::Split split = groupportrait::split(m_id);
    // For a = 0.6, b = 0.5 and a side of 100, the curve runs from (60, 0) to (0, 50) with its
    // control point at (51, 42.5), so it bulges away from the corner.
    QPainterPath wedge;
    wedge.moveTo(0, 0);
    wedge.lineTo(split.a * side, 0);
    wedge.quadTo(split.a * side * 0.85, split.b * side * 0.85, 0, split.b * side);
    wedge.closeSubpath();
    painter->fillPath(wedge, m_wedge);

    QFont font(m_iconFamily);
    // Below a side of 2.5 the product truncates to 0, which is no valid pixel size for QFont;
    // hence the minimum of 1.
    font.setPixelSize(std::max(1, int(0.4 * side)));
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QString glyph = SymbolTable::glyph(symbol());
    // A soft shadow a little below the symbol: a few faint copies stand in for the blur.
    const double blur = 0.03 * side;
    // At a side of 100 the four copies lie 3 around a point 2 below the symbol. They come before
    // the darker copy and the symbol itself, which must be drawn last to stay on top.
    painter->setPen(QColor(0, 0, 0, 10));
    for (const QPointF offset : { QPointF(-blur, 0), QPointF(blur, 0), QPointF(0, -blur), QPointF(0, blur) })
        painter->drawText(tile.translated(offset + QPointF(0, 0.02 * side)), Qt::AlignCenter, glyph);
    painter->setPen(QColor(0, 0, 0, 31));
    painter->drawText(tile.translated(0, 0.02 * side), Qt::AlignCenter, glyph);
    painter->setPen(m_glyph);
    painter->drawText(tile, Qt::AlignCenter, glyph);
    painter->restore();

    // The outline inside the edge: 0.5 pt of black at 6 %.
    painter->setPen(QPen(QColor(0, 0, 0, 15), 0.5));
    // With a brush set, the rounded rectangle would be filled and cover the tile.
    painter->setBrush(Qt::NoBrush);
    // The inset is half the pen's width, which keeps the whole stroke inside the tile; the radius
    // shrinks by the same amount so the corners stay concentric.
    painter->drawRoundedRect(tile.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
}

} // namespace qvn

#include "moc_groupportraititem.cpp"
