// SPDX-License-Identifier: MIT
#include "platform/feedback/desktopfeedback.h"

#include "platform/feedback/logging.h"

namespace qvn {

// Turns feedback requests into log lines and keeps two flags, for the screen reader and the idle
// timer. The first starts out true only if the variable parses as the integer 1; unset or
// non-numeric text counts as 0. The base class's announce consults that flag before it reaches
// postAnnouncement.
DesktopFeedback::DesktopFeedback()
    : m_screenReaderRunning(qEnvironmentVariableIntValue("QVN_SCREEN_READER") == 1)
{
}

void DesktopFeedback::impact(ImpactStyle style, double intensity)
{
    // Indexed by the enum's value, so the order must stay that of ImpactStyle.
    static const char *const names[] = { "light", "medium", "rigid" };
    if (intensity == 1.0)
        qCDebug(lcFeedback) << "haptic impact" << names[static_cast<int>(style)];
    else
        qCDebug(lcFeedback) << "haptic impact" << names[static_cast<int>(style)] << intensity;
}

void DesktopFeedback::notify(NotificationType type)
{
    static const char *const names[] = { "success", "error", "warning" };
    qCDebug(lcFeedback) << "haptic notification" << names[static_cast<int>(type)];
}

void DesktopFeedback::selection()
{
    qCDebug(lcFeedback) << "haptic selection";
}

void DesktopFeedback::setIdleTimerDisabled(bool disabled)
{
    // Logs changes only; repeating the current value is silent.
    if (disabled != m_idleTimerDisabled)
        qCDebug(lcFeedback) << (disabled ? "keeping the screen awake" : "idle timer back");
    m_idleTimerDisabled = disabled;
}

void DesktopFeedback::postAnnouncement(const QString &text)
{
    qCInfo(lcFeedback).noquote() << "announce:" << text;
}

} // namespace qvn
