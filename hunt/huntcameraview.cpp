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
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen)
        connect(m_screen, &BeaconPlaceScreen::pictureChanged, this, &HuntCameraView::take);
    emit screenChanged();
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
    m_image = m_screen ? m_screen->picture() : QImage();
    m_marker = m_screen ? m_screen->marker() : QVariantMap();
    emit pictureChanged();
    update();
}

QPointF HuntCameraView::markerPoint() const
{
    if (!markerShown())
        return {};
    const QRectF shown = aspectFillRect(m_image.size(), size());
    if (shown.isEmpty())
        return {};
    const double scale = shown.width() / m_image.width();
    return shown.topLeft()
        + QPointF(
              m_marker.value(QStringLiteral("x")).toDouble(), m_marker.value(QStringLiteral("y")).toDouble())
        * scale;
}

void HuntCameraView::paint(QPainter *painter)
{
    const QRectF shown = aspectFillRect(m_image.size(), size());
    if (shown.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(shown, m_image);
    if (!markerShown())
        return;
    const double scale = shown.width() / m_image.width();
    const double r = std::max(kMinMarkerRadius, m_marker.value(QStringLiteral("radius")).toDouble() * scale);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(m_markerColor);
    painter->drawEllipse(markerPoint(), r, r);
}

} // namespace qvn
