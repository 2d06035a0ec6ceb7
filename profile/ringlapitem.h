// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

class QPainter;

namespace qvn {

/// One progress ring in its square (the smaller of width and height, centred): a faint track,
/// the first lap from 12 o'clock clockwise with a gradient from `startColor` to `endColor`, a
/// disc at the start that hides the gradient's seam, and past one lap a second lap in
/// `endColor` whose round head casts a soft shadow on the lap below. `progress` 1 is one lap;
/// below 0 draws nothing but the track, above 2 two full laps. Animatable: each change
/// repaints. Main (GUI) thread.
class RingLapItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit RingLapItem(QQuickItem *parent = nullptr);

    [[nodiscard]] double progress() const { return m_progress; }
    void setProgress(double progress);
    [[nodiscard]] QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    [[nodiscard]] QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);
    [[nodiscard]] double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter *painter) override;

    /// Draws one ring whose band fills the square of side `diameter` at (x, y), in points.
    static void paintRing(QPainter &painter, QPointF topLeft, double diameter, double progress,
        const QColor &start, const QColor &end, double lineWidth);

Q_SIGNALS:
    void progressChanged();
    void startColorChanged();
    void endColorChanged();
    void lineWidthChanged();

private:
    double m_progress = 0;
    QColor m_start { Qt::black };
    QColor m_end { Qt::black };
    double m_lineWidth = 16;
};

} // namespace qvn
