// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The burst of ink specks behind a slammed stamp (`inkSpecks`), painted in `color` at
/// `progress` (0…1; 0 and 1 draw nothing) for `seed`. Draws only fills of the frame it
/// computes: nothing is allocated or kept between frames. Takes no touches and is hidden
/// from accessibility. Main thread only.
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
    /// Fills the burst for a canvas of `size` points with `painter` (what `paint` draws).
    static void draw(QPainter &painter, const QSizeF &size, const QColor &color, double progress, int seed);

Q_SIGNALS:
    void colorChanged();
    void progressChanged();
    void seedChanged();

private:
    QColor m_color = Qt::black;
    double m_progress = 1;
    int m_seed = 0;
};

} // namespace qvn
