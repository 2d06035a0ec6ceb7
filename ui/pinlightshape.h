// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The highlight region of the brand pin fitted into the item and moved by `shift` design
/// units, filled with `color`. Unclipped: `LogoMark` (`PinMark`) clips it to the pin body.
class PinLightShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal shift READ shift WRITE setShift NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit PinLightShape(QQuickItem *parent = nullptr);

    qreal shift() const { return m_shift; }
    void setShift(qreal shift);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    qreal m_shift = 0;
    QColor m_color = Qt::gray;
};

} // namespace qvn
