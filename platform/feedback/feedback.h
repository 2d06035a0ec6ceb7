// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// Strength of a haptic tap.
enum class ImpactStyle { Light, Medium, Rigid };

/// Kind of a haptic notification pattern.
enum class NotificationType { Success, Error, Warning };

/// The device feedback the app gives besides the screen: haptic taps, spoken announcements
/// through the screen reader, and keeping the screen awake.
///
/// Usage (guidance, the UI kit):
///     feedback.impact(ImpactStyle::Medium);      // guidance started
///     feedback.announce(u"Arrived at Library"_s); // spoken only while the screen reader runs
///     feedback.setIdleTimerDisabled(true);       // keep the screen on while guiding
///
/// Each call stands alone: nothing has to be prepared before a haptic and nothing is kept after
/// it. Where the device has no haptic engine, screen reader or screen lock, the calls do nothing.
///
/// Threads: main thread only. Ownership: the app owns one instance and hands out plain
/// references; the services never take ownership of it.
class Feedback
{
public:
    virtual ~Feedback() = default;

    /// One short haptic tap of the given style; `intensity` 0…1 scales it (a tap that grows
    /// as the user nears something).
    virtual void impact(ImpactStyle style, double intensity = 1.0) = 0;
    /// The platform's success or error haptic pattern.
    virtual void notify(NotificationType type) = 0;
    /// A light selection tick (a picker moved, a mode switched).
    virtual void selection() = 0;

    /// True while a screen reader runs.
    virtual bool isScreenReaderRunning() const = 0;

    /// Has the screen reader speak `text`. Posted only while the screen reader runs, so callers
    /// may announce unconditionally; returns whether the announcement was posted. Empty texts
    /// are never posted.
    bool announce(const QString &text);

    /// True keeps the screen from dimming and locking; false gives the system its idle timer back.
    virtual void setIdleTimerDisabled(bool disabled) = 0;
    virtual bool isIdleTimerDisabled() const = 0;

protected:
    /// Speaks `text`; only called while the screen reader runs.
    virtual void postAnnouncement(const QString &text) = 0;
};

} // namespace qvn
