// SPDX-License-Identifier: MIT
#include "hunt/huntcameraview.h"

#include "hunt/beaconplacescreen.h"
#include "hunt/cameraprojection.h"

#include <QPainter>
#include <algorithm>

namespace qvn {

namespace {

/// The smallest disc drawn, points: a far marker stays findable.
constexpr double kMinMarkerRadius = 5;

} // namespace

// Paints the placement screen's latest picture with the marker on top. A change on the screen runs
// take(), which copies the marker at once but only marks the image stale; updatePolish() fetches
// it before painting, or markerPoint() does so earlier. A resize also emits pictureChanged,
// because the marker's place in the item depends on the item's size.
HuntCameraView::HuntCameraView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFillColor(Qt::black);
    connect(this, &QQuickItem::widthChanged, this, &HuntCameraView::pictureChanged);
    connect(this, &QQuickItem::heightChanged, this, &HuntCameraView::pictureChanged);
}

void HuntCameraView::setScreen(BeaconPlaceScreen *screen)
{
    if (m_screen == screen)
        return;
    // Otherwise the old screen would go on triggering take() on this view.
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen)
        connect(m_screen, &BeaconPlaceScreen::pictureChanged, this, &HuntCameraView::take);
    emit screenChanged();
    // Shows the new screen's current picture without waiting for its next signal, or clears the
    // view when there is no screen.
    take();
}

void HuntCameraView::setMarkerColor(const QColor &color)
{
    if (m_markerColor == color)
        return;
    m_markerColor = color;
    emit markerColorChanged();
    update();
}

void HuntCameraView::take()
{
    m_marker = m_screen ? m_screen->marker() : QVariantMap();
    m_imageStale = true;
    emit pictureChanged();
    polish();
    update();
}

void HuntCameraView::updatePolish()
{
    takeImage();
}

void HuntCameraView::takeImage()
{
    if (!m_imageStale)
        return;
    m_imageStale = false;
    m_image = m_screen ? m_screen->picture() : QImage();
}

QRectF HuntCameraView::shownRect() const
{
    // The size is transposed because the picture is shown turned: a 400 by 300 image fills the
    // item as 300 by 400.
    return aspectFillRect(m_image.size().transposed(), size());
}

QPointF HuntCameraView::markerPoint() const
{
    if (!markerShown())
        return {};
    // After take() the marker can be newer than the image it is scaled by, so the waiting image is
    // fetched first. The cast only lets a const getter fill that cache.
    const_cast<HuntCameraView *>(this)->takeImage();
    return markerIn(shownRect());
}

QPointF HuntCameraView::markerIn(const QRectF &shown) const
{
    if (shown.isEmpty())
        return {};
    // A quarter turn clockwise: the sensor's columns run down the view, its rows from right
    // to left.
    const double scale = shown.width() / m_image.height();
    const double x = m_marker.value(QStringLiteral("x")).toDouble();
    const double y = m_marker.value(QStringLiteral("y")).toDouble();
    // With a 400 by 300 image shown 600 wide the scale is 2, so sensor point (100, 50) lands at
    // (500, 200) from the corner.
    return shown.topLeft() + QPointF(m_image.height() - y, x) * scale;
}

void HuntCameraView::paint(QPainter *painter)
{
    const QRectF shown = shownRect();
    if (shown.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // From the top right corner, the turned x axis runs down and y runs left, so a rectangle with
    // swapped sides covers the shown area.
    painter->translate(shown.right(), shown.top());
    painter->rotate(90);
    painter->drawImage(QRectF(0, 0, shown.height(), shown.width()), m_image);
    painter->restore();
    if (!markerShown())
        return;
    const double scale = shown.width() / m_image.height();
    const double r = std::max(kMinMarkerRadius, m_marker.value(QStringLiteral("radius")).toDouble() * scale);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(m_markerColor);
    painter->drawEllipse(markerIn(shown), r, r);
}

} // namespace qvn

#include "moc_huntcameraview.cpp"
