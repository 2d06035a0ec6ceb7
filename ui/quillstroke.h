// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// A quill stroke: one cubic from (minX, midY + 1) to (maxX, midY - 1) with control points
/// (0.3 w, minY) and (0.7 w, maxY). The item strokes it with `color` at `lineWidth` (round
/// caps, miter joins, miter limit 10), mirrored left-right when `mirrored`, and draws the
/// fraction `trimEnd` of it (0..1) for callers that trim it.
class QuillStroke : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)
    Q_PROPERTY(qreal trimEnd READ trimEnd WRITE setTrimEnd NOTIFY changed)

public:
    explicit QuillStroke(QQuickItem *parent = nullptr);

    /// The path for `rect` (control x values taken as absolute 0.3 w and 0.7 w).
    static QPainterPath path(const QRectF &rect);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    qreal trimEnd() const { return m_trimEnd; }
    void setTrimEnd(qreal trim);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_color = Qt::black;
    qreal m_lineWidth = 1.2;
    bool m_mirrored = false;
    qreal m_trimEnd = 1;
};

} // namespace qvn
