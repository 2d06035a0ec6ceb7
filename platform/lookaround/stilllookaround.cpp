// SPDX-License-Identifier: MIT
#include "platform/lookaround/stilllookaround.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <cmath>

// Answers scene requests from a picture painted in memory, with timing and outcome set by the
// caller. A request counts itself, waits for `released` if the service is held at that moment, and
// then settles as a failure, as nothing or as a scene.
Q_LOGGING_CATEGORY(lcLookAround, "qvn.platform.lookaround")

namespace qvn {

StillLookAround::StillLookAround(QObject *parent)
    : LookAroundService(parent)
{
}

void StillLookAround::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        emit changed();
    }
}

void StillLookAround::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    emit changed();
    if (!held)
        emit released();
}

void StillLookAround::setFailing(bool failing)
{
    if (failing != m_failing) {
        m_failing = failing;
        emit changed();
    }
}

void StillLookAround::release()
{
    // Does not clear `m_held`: waiting requests resume, while a later one waits again.
    emit released();
}

QImage StillLookAround::still(const QColor &color)
{
    QImage image(390, 260, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 390, 150), QColor(0x9CC8EE));
    p.fillRect(QRect(0, 150, 390, 110), color);
    return image;
}

QCoro::Task<std::optional<LookAroundScene>> StillLookAround::sceneAt(double latitude, double longitude)
{
    ++m_requests;
    emit changed();
    // The wait can outlast the service, so `self` is checked before any member is touched again.
    QPointer<StillLookAround> self(this);
    if (m_held)
        co_await qCoro(this, &StillLookAround::released);
    if (!self)
        co_return std::nullopt;
    // Read after the wait, so a change made while the request was held decides its outcome.
    if (m_failing) {
        qCInfo(lcLookAround) << "look around: the request failed";
        co_return std::nullopt;
    }
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        co_return std::nullopt;
    co_return LookAroundScene { still(m_color), latitude, longitude };
}

} // namespace qvn

#include "moc_stilllookaround.cpp"
