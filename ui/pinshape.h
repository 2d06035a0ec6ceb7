// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The pin outline (or, with `letters`, the lettered pin whose letters are holes under the
/// odd-even rule) fitted into the item and moved by `shift` design units, filled with `color`.
/// `shift` is animatable: only the fitting transform changes, the parsed path is reused.
class PinShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool letters READ letters WRITE setLetters NOTIFY changed)
    Q_PROPERTY(qreal shift READ shift WRITE setShift NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit PinShape(QQuickItem *parent = nullptr);

    bool letters() const { return m_letters; }
    void setLetters(bool letters);
    qreal shift() const { return m_shift; }
    void setShift(qreal shift);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    bool m_letters = false;
    qreal m_shift = 0;
    QColor m_color = Qt::black;
};

} // namespace qvn
