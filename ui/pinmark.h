// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The brand pin drawn into the item's square (fitted by `PinPaths::fit`): the lettered pin in
/// `bodyColor` under the odd-even rule, so the letters are holes, and over it the highlight
/// region in `lightColor` at `lightOpacity`, moved by `shift` design units and clipped to the
/// lettered pin (never inside a letter). `letters` false draws the plain outline (no holes);
/// `lightOpacity` 0 leaves the highlight out. Painted into an image, so it renders on every
/// scene graph back end. Main thread (the paint runs where Qt Quick renders).
///
/// QML: `LogoMark` sets the palette colours; `PinMark` is the bare drawing.
class PinMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal shift READ shift WRITE setShift NOTIFY shiftChanged)
    Q_PROPERTY(qreal lightOpacity READ lightOpacity WRITE setLightOpacity NOTIFY lightOpacityChanged)
    Q_PROPERTY(QColor bodyColor READ bodyColor WRITE setBodyColor NOTIFY bodyColorChanged)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor NOTIFY lightColorChanged)
    Q_PROPERTY(bool letters READ letters WRITE setLetters NOTIFY lettersChanged)

public:
    explicit PinMark(QQuickItem *parent = nullptr);

    qreal shift() const { return m_shift; }
    void setShift(qreal shift);
    qreal lightOpacity() const { return m_lightOpacity; }
    void setLightOpacity(qreal opacity);
    QColor bodyColor() const { return m_bodyColor; }
    void setBodyColor(const QColor &color);
    QColor lightColor() const { return m_lightColor; }
    void setLightColor(const QColor &color);
    bool letters() const { return m_letters; }
    void setLetters(bool letters);

    void paint(QPainter *painter) override;

    /// The drawing itself, for images outside Qt Quick (splash, tests).
    static void paintMark(QPainter &painter, const QRectF &rect, qreal shift, qreal lightOpacity,
        const QColor &body, const QColor &light, bool letters = true);

signals:
    void shiftChanged();
    void lightOpacityChanged();
    void bodyColorChanged();
    void lightColorChanged();
    void lettersChanged();

private:
    qreal m_shift = 0;
    qreal m_lightOpacity = 1;
    QColor m_bodyColor = Qt::black;
    QColor m_lightColor = Qt::gray;
    bool m_letters = true;
};

} // namespace qvn
