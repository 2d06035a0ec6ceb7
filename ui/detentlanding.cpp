// SPDX-License-Identifier: MIT
#include "ui/detentlanding.h"

#include "platform/feedback/feedback.h"
#include "ui/kitfeedback.h"
#include "ui/logging.h"

#include <QTimer>
#include <algorithm>

namespace qvn {

// A landing shows its detent, takes the next token, sends the haptic and announcement, then starts
// a timer that carries that token. When the timer calls `expire`, the detent is cleared only if
// the token is still the latest. Changes to the shown detent go through `setShown`, which signals
// only a real change.
DetentLanding::DetentLanding(QObject *parent)
    : QObject(parent)
{
}

void DetentLanding::setResetDelayMs(int ms)
{
    // Clamped before the comparison, so setting -5 while the delay is 0 emits nothing.
    ms = std::max(0, ms);
    if (ms == m_resetDelayMs)
        return;
    m_resetDelayMs = ms;
    emit resetDelayMsChanged();
}

void DetentLanding::land(PanelDetent detent)
{
    setShown(detent);
    // Counted even when the same detent is landed on again, so the earlier timer cannot cut the
    // new display short.
    const qint64 t = ++m_token;
    emit tokenChanged();
    Feedback &feedback = KitFeedback::current();
    feedback.impact(ImpactStyle::Light);
    feedback.announce(panelDetentName(detent));
    // Bound to this object: a landing destroyed in the meantime gets no reset.
    QTimer::singleShot(m_resetDelayMs, this, [this, t] { expire(t); });
}

void DetentLanding::landRaw(int detent)
{
    const auto d = panelDetentFromRaw(detent);
    if (!d) {
        qCWarning(lcUi) << "DetentLanding: no detent with raw value" << detent;
        return;
    }
    land(*d);
}

void DetentLanding::expire(qint64 token)
{
    if (token == m_token && m_shown)
        setShown(std::nullopt);
}

void DetentLanding::setShown(std::optional<PanelDetent> shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace qvn

#include "moc_detentlanding.cpp"
