// SPDX-License-Identifier: MIT
#include "ui/parchmentgrain.h"

#include "ui/splitmix64.h"

#include <QPainter>
#include <cmath>

namespace qvn {

// Draws the grain from the item's size and the dark flag alone. paint() hands both to
// paintGrain(), which builds the speck list afresh through specks() on each call, so no list has
// to be kept in step with the item. setDark() and geometryChange() schedule the repaint when one
// of those inputs changes.
ParchmentGrain::ParchmentGrain(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
}

void ParchmentGrain::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
    emit darkChanged();
}

int ParchmentGrain::speckCount() const
{
    return speckCount(width(), height());
}

int ParchmentGrain::speckCount(double width, double height)
{
    // Negated comparisons also catch NaN, which would fail a plain `<= 0` test.
    if (!(width > 0) || !(height > 0))
        return 0;
    const double n = std::floor(width * height / 900.0);
    // Bounds the value before the cast, since converting a double outside int's range is
    // undefined. A 300 x 200 canvas gives 60000 / 900 = 66.7, so 66 specks.
    return n > 1e7 ? 10'000'000 : int(n); // a bound far above any screen
}

QList<ParchmentGrain::Speck> ParchmentGrain::specks(double width, double height)
{
    QList<Speck> out;
    const int n = speckCount(width, height);
    out.reserve(n);
    SplitMix64 rng(42);
    for (int i = 0; i < n; ++i) {
        // Separate statements fix the order of the four draws; adding or swapping one would change
        // the whole pattern.
        const double x = width * rng.uniform();
        const double y = height * rng.uniform();
        const double d = 0.4 + 1.2 * rng.uniform();
        const double a = 0.03 + 0.06 * rng.uniform();
        out.append({ QRectF(x, y, d, d), a });
    }
    return out;
}

QColor ParchmentGrain::speckColor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0x5A, 0x34, 0x18);
}

void ParchmentGrain::paintGrain(QPainter &painter, double width, double height, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QColor color = speckColor(dark);
    for (const Speck &speck : specks(width, height)) {
        color.setAlphaF(float(speck.opacity));
        painter.setBrush(color);
        painter.drawEllipse(speck.rect);
    }
    painter.restore();
}

void ParchmentGrain::paint(QPainter *painter)
{
    paintGrain(*painter, width(), height(), m_dark);
}

void ParchmentGrain::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Growing from 30 x 30 to 31 x 30 keeps the count at 1, so nothing is signalled, yet the
    // positions scale with the size and need the repaint below.
    if (speckCount(newGeometry.width(), newGeometry.height())
        != speckCount(oldGeometry.width(), oldGeometry.height()))
        emit speckCountChanged();
    update();
}

} // namespace qvn

#include "moc_parchmentgrain.cpp"
