// SPDX-License-Identifier: MIT
#include "ui/wraplayout.h"

#include <limits>

namespace qvn {

// Places visible children in wrapping rows and derives the item's implicit size from them.
// Spacing, width and child changes only call polish(), so several changes in one frame lead to a
// single updatePolish, which runs relayout. There the children's implicit sizes pass through
// measure for both implicit dimensions and through place for the positions. The two functions are
// pure and must break rows by the same rule.
WrapLayout::WrapLayout(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void WrapLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

QSizeF WrapLayout::measure(const QList<QSizeF> &children, std::optional<qreal> proposedWidth, qreal spacing)
{
    // Infinity makes the overflow test below fail for finite widths, which yields the single row.
    const qreal available = proposedWidth.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widestRow = 0;
    for (const QSizeF &child : children) {
        // x is 0 only at a row start here, unless widths and spacing are zero. With 100 available,
        // spacing 10 and widths 40, 50 and 30, the second child ends at exactly 100 and stays; the
        // third would end at 140 and wraps.
        if (x > 0 && x + child.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += child.width() + spacing;
        rowHeight = std::max(rowHeight, child.height());
        // x already includes the gap after this child, which is not part of the row's width.
        widestRow = std::max(widestRow, x - spacing);
    }
    return { proposedWidth.value_or(widestRow), y + rowHeight };
}

QList<QPointF> WrapLayout::place(const QList<QSizeF> &children, const QRectF &bounds, qreal spacing)
{
    QList<QPointF> corners;
    corners.reserve(children.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF &child : children) {
        // This is the break rule of measure, shifted by the left edge. If the two drift apart, the
        // implicit height no longer fits the rows placed here.
        if (x > bounds.left() && x + child.width() > bounds.right()) {
            y += rowHeight + spacing;
            x = bounds.left();
            rowHeight = 0;
        }
        corners.append({ x, y });
        rowHeight = std::max(rowHeight, child.height());
        x += child.width() + spacing;
    }
    return corners;
}

QList<QQuickItem *> WrapLayout::laidOutChildren() const
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : childItems()) {
        // A hidden child is left out entirely, so it leaves no gap.
        if (child->isVisible())
            out.append(child);
    }
    return out;
}

void WrapLayout::relayout()
{
    const QList<QQuickItem *> children = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes.append({ child->implicitWidth(), child->implicitHeight() });
    // Set before the placement below, which falls back on implicitWidth() when no width was given.
    setImplicitWidth(measure(sizes, std::nullopt, m_spacing).width());
    const std::optional<qreal> proposed = widthValid() ? std::optional(width()) : std::nullopt;
    setImplicitHeight(measure(sizes, proposed, m_spacing).height());
    const QList<QPointF> corners
        = place(sizes, QRectF(0, 0, proposed.value_or(implicitWidth()), 0), m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(corners[i]);
        children[i]->setSize(sizes[i]);
    }
}

void WrapLayout::updatePolish()
{
    relayout();
}

void WrapLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = data.item;
        // A child's own size or visibility changes the rows.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A child moved to another parent would otherwise keep polishing this item, and adding it
        // back would connect it twice.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void WrapLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Rows depend on width alone; a height change, such as one following the implicit height set
    // by relayout, needs no new pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

} // namespace qvn

#include "moc_wraplayout.cpp"
