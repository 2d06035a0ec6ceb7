// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQmlIntegration>
#include <optional>

namespace qvn {

/// A container that fills rows from left to right and starts a new row when the next child does
/// not fit (chips, tags). Every visible child keeps its implicit size; rows are top-aligned and
/// left-aligned, `spacing` apart and with `spacing` between children. A child that ends exactly
/// at the right edge stays in its row; the first child of a row never moves, so one wider than
/// the container stands alone and reaches past the right edge.
///
/// The item's width is the width proposed to it; its implicit height follows from that width,
/// its implicit width is all children in one row. Units are the item's (logical pixels).
/// Main thread.
class WrapLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit WrapLayout(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    /// The size the children need: with no proposed width, one row. The width answered is the
    /// proposed width when there is one, else the widest row.
    [[nodiscard]] static QSizeF measure(
        const QList<QSizeF> &children, std::optional<qreal> proposedWidth, qreal spacing);
    /// The top-left corner of each child inside `bounds` (their height is not limited).
    [[nodiscard]] static QList<QPointF> place(
        const QList<QSizeF> &children, const QRectF &bounds, qreal spacing);

    /// Lays the children out now (otherwise done before the next frame).
    void relayout();

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    [[nodiscard]] QList<QQuickItem *> laidOutChildren() const;

    qreal m_spacing = 0;
};

} // namespace qvn
