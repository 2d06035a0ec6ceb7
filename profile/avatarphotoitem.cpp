// SPDX-License-Identifier: MIT
#include "profile/avatarphotoitem.h"

#include "profile/avatareditorstate.h"

#include <QPainter>
#include <QPainterPath>

namespace qvn {

// Paints the editor state's photo, cropped to an ellipse filling the item, and repaints whenever
// the state, its photo or its zoom changes. The state is watched, not owned, so painting checks
// that it still exists.
AvatarPhotoItem::AvatarPhotoItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AvatarPhotoItem::setEditorState(AvatarEditorState *state)
{
    if (state == m_state)
        return;
    // Without this a replaced state would go on triggering repaints.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state) {
        connect(m_state, &AvatarEditorState::photoImageChanged, this, [this] { update(); });
        connect(m_state, &AvatarEditorState::photoZoomChanged, this, [this] { update(); });
    }
    emit editorStateChanged();
    update();
}

void AvatarPhotoItem::paint(QPainter *painter)
{
    // The null check also protects the divisions by the image's sides below.
    if (!m_state || m_state->photoImage().isNull() || width() <= 0 || height() <= 0)
        return;
    const QImage &image = m_state->photoImage();
    const QRectF box = boundingRect();
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    // Aspect fill: the shorter side spans the circle, then the zoom enlarges about the centre.
    const double fill
        = qMax(box.width() / image.width(), box.height() / image.height()) * m_state->photoZoom();
    // A 400 × 200 image in a 100 × 100 box at zoom 2 gets factor 0.5 × 2 = 1 and is drawn at 400 ×
    // 200.
    const QSizeF drawn(image.width() * fill, image.height() * fill);
    painter->drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
}

} // namespace qvn

#include "moc_avatarphotoitem.cpp"
