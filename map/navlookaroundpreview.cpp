// SPDX-License-Identifier: MIT
#include "map/navlookaroundpreview.h"

#include "map/navlookaroundmodel.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn {

// Paints the model's still image, cropped to fill a rounded rectangle. A new model, a new radius
// or a change of the model's state only schedules a repaint; paint then asks the model for its
// current image.
NavLookAroundPreview::NavLookAroundPreview(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

NavLookAroundModel *NavLookAroundPreview::model() const
{
    return m_model;
}

void NavLookAroundPreview::setModel(NavLookAroundModel *model)
{
    if (model == m_model)
        return;
    // Otherwise the old model would go on causing repaints, and setting it again later would
    // connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &NavLookAroundModel::stateChanged, this, [this] { update(); });
    update();
    emit modelChanged();
}

void NavLookAroundPreview::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

void NavLookAroundPreview::paint(QPainter *painter)
{
    const QImage still = m_model ? m_model->still() : QImage();
    if (still.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Cover the item: scale to the larger ratio and crop the middle.
    const qreal scale = std::max(width() / still.width(), height() / still.height());
    // A 400 x 200 image in a 300 x 300 item scales by max(0.75, 1.5) = 1.5 to 600 x 300, so it
    // starts at x = -150 and loses 150 on each side.
    const QSizeF drawn(still.width() * scale, still.height() * scale);
    painter->drawImage(
        QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), still);
}

} // namespace qvn

#include "moc_navlookaroundpreview.cpp"
