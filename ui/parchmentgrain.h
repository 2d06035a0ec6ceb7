// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The ink-speck grain of the parchment background. For a canvas of W x H points there are
/// floor(W x H / 900) specks; a SplitMix64 generator seeded with 42 and restarted for every
/// rendering draws, per speck in this order, x = W u, y = H u, diameter 0.4 + 1.2 u and opacity
/// 0.03 + 0.06 u. Specks are white on a dark scheme, #5A3418 otherwise; `dark` changes only
/// the colour. One pass, no item per speck; takes no input (never blocks what lies above).
class ParchmentGrain : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(int speckCount READ speckCount NOTIFY speckCountChanged)

public:
    struct Speck
    {
        QRectF rect;
        double opacity;
    };

    explicit ParchmentGrain(QQuickItem *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    /// Specks of the current size.
    int speckCount() const;

    static int speckCount(double width, double height);
    static QList<Speck> specks(double width, double height);
    static QColor speckColor(bool dark);
    /// Draws the grain of a `width` x `height` canvas at the painter's origin.
    static void paintGrain(QPainter &painter, double width, double height, bool dark);

    void paint(QPainter *painter) override;

signals:
    void darkChanged();
    void speckCountChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool m_dark = false;
};

} // namespace qvn
