// SPDX-License-Identifier: MIT
#include "ui/pinmark.h"

#include "ui/pinpaths.h"

#include <QPainter>

namespace qvn {

// Keeps the mark's five properties and draws them through the static paintMark(), so the item and
// any other painter get the same picture. A setter stores the value and schedules a repaint, and
// paint() later passes the stored values on with the item's full rectangle. The body is filled
// first and the highlight goes over it.
PinMark::PinMark(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The value is stored before the signal goes out, so handlers read the new one. Setting an equal
// value returns early, without a repaint or a signal.
#define QVN_SETTER(name, member, type, signal)                                                               \
    void PinMark::name(type value)                                                                           \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        update();                                                                                            \
        emit signal();                                                                                       \
    }

QVN_SETTER(setShift, m_shift, qreal, shiftChanged)
QVN_SETTER(setLightOpacity, m_lightOpacity, qreal, lightOpacityChanged)
QVN_SETTER(setBodyColor, m_bodyColor, const QColor &, bodyColorChanged)
QVN_SETTER(setLightColor, m_lightColor, const QColor &, lightColorChanged)
QVN_SETTER(setLetters, m_letters, bool, lettersChanged)
#undef QVN_SETTER

void PinMark::paint(QPainter *painter)
{
    paintMark(*painter, QRectF(0, 0, width(), height()), m_shift, m_lightOpacity, m_bodyColor, m_lightColor,
        m_letters);
}

void PinMark::paintMark(QPainter &painter, const QRectF &rect, qreal shift, qreal lightOpacity,
    const QColor &body, const QColor &light, bool letters)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The caller's painter gets its render hint, pen and opacity back at restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Fitted with shift 0 and used twice, as the body's fill and as the limit of the highlight, so
    // both share the same edges and holes.
    const QPainterPath pin
        = PinPaths::fitted(letters ? PinPaths::withLetters() : PinPaths::outline(), rect, 0);
    painter.fillPath(pin, body);
    if (lightOpacity > 0) {
        // The highlight slides across the fixed pin: clip to the lettered pin at shift 0.
        const QPainterPath lightPath = PinPaths::fitted(PinPaths::light(), rect, shift);
        // Caps the opacity at 1, so 1.5 paints as 1; zero and below skip this block.
        painter.setOpacity(std::min<qreal>(1, lightOpacity));
        // Intersecting the paths gives the clipped shape directly, leaving the painter's own clip
        // untouched.
        painter.fillPath(lightPath.intersected(pin), light);
    }
    painter.restore();
}

} // namespace qvn

#include "moc_pinmark.cpp"
