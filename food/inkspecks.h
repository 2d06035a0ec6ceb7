// SPDX-License-Identifier: MIT
#pragma once

#include "food/inkspeckpainter.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The burst of ink specks behind a slammed stamp (`inkSpecks`), painted in `color` at
/// `progress` (0…1; 0 and 1 draw nothing) for `seed` by an `InkSpeckPainter`. A change asks
/// to repaint only where the last frame and the next one draw, so a frame clears and uploads
/// the specks' box rather than the whole canvas. After the first frames nothing is allocated
/// per frame. Takes no touches and is hidden from accessibility. Main thread only.
class InkSpecks : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(int seed READ seed WRITE setSeed NOTIFY seedChanged)

public:
    explicit InkSpecks(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] double progress() const { return m_progress; }
    void setProgress(double progress);
    [[nodiscard]] int seed() const { return m_seed; }
    void setSeed(int seed);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void progressChanged();
    void seedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// Asks for a repaint of what the last frame drew and what the next one will draw.
    void updateFrame();

    InkSpeckPainter m_painter;
    QRectF m_drawn; ///< the box the last requested frame draws in, in points
    QColor m_color = Qt::black;
    double m_progress = 1;
    int m_seed = 0;
};

} // namespace qvn
