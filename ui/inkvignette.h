// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The parchment background's vignette: a radial gradient centred in the item from clear at
/// radius `innerRadius` (180 points) to `color` at `outerRadius` (620 points), the colour
/// holding beyond. Painted (not a shader), so it shows on every scene graph back end.
class InkVignette : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal innerRadius READ innerRadius WRITE setInnerRadius NOTIFY radiiChanged)
    Q_PROPERTY(qreal outerRadius READ outerRadius WRITE setOuterRadius NOTIFY radiiChanged)

public:
    explicit InkVignette(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal innerRadius() const { return m_inner; }
    void setInnerRadius(qreal radius);
    qreal outerRadius() const { return m_outer; }
    void setOuterRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void radiiChanged();

private:
    QColor m_color = Qt::transparent;
    qreal m_inner = 180;
    qreal m_outer = 620;
};

} // namespace qvn
