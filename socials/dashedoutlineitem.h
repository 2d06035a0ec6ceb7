// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// A rounded rectangle's dashed outline, painted (so it draws on every scene-graph back end,
/// where Qt Quick's shapes stay blank under the software renderer): the "New group" tile's edge.
/// Sizes in points: `lineWidth` thick, dashes `dash` long with gaps of the same length, corners
/// of `radius`; the line lies inside the item. Main thread (Qt Quick paints it on the GUI
/// thread). Decorative.
class DashedOutlineItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(qreal dash READ dash WRITE setDash NOTIFY changed)

public:
    explicit DashedOutlineItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    [[nodiscard]] qreal dash() const { return m_dash; }
    void setDash(qreal dash);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    template <typename T> void set(T &field, const T &value);

    QColor m_color { Qt::gray };
    qreal m_radius = 16;
    qreal m_lineWidth = 1.5;
    qreal m_dash = 6;
};

} // namespace qvn
