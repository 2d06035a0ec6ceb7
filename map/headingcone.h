// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace qvn {

/// The heading wedge of the own-position views, drawn in a 70 × 70 point item: from the centre
/// (35, 35) straight to (17, 2), a quadratic curve with control point (35, −6) to (53, 2), and
/// back; filled with the given colour at alpha 0.35. The views turn it by rotating a parent, so
/// a compass update never redraws the path. Main thread.
class HeadingCone : public QQuickPaintedItem
{
public:
    static constexpr qreal kSide = 70;

    explicit HeadingCone(QQuickItem *parent = nullptr);

    /// The fill before its 0.35 alpha; redraws only on a change.
    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }

    void paint(QPainter *painter) override;

private:
    QColor m_color;
};

} // namespace qvn
