// SPDX-License-Identifier: MIT
#pragma once

#include "platform/announcements/accessibleannouncer.h"
#include "platform/announcements/screenreaderstatus.h"
#include "platform/feedback/desktopfeedback.h"

namespace qvn {

/// Feedback on a Linux desktop with its screen reader: announcements are spoken through the
/// accessibility bus (`AccessibleAnnouncer`) while `ScreenReaderStatus` says a screen reader
/// runs (or QVN_SCREEN_READER=1 forces it). Haptics and the idle timer are the desktop's, as
/// `DesktopFeedback` has them: logged, nothing more.
///
/// The program makes one and hands it to everything that gives feedback. Needs a
/// QGuiApplication. Threads: main thread only.
class AtSpiFeedback final : public Feedback
{
public:
    /// The screen reader's flag is followed on `bus` (the session bus in the program).
    explicit AtSpiFeedback(QDBusConnection bus = QDBusConnection::sessionBus());

    void impact(ImpactStyle style, double intensity = 1.0) override { m_desktop.impact(style, intensity); }
    void notify(NotificationType type) override { m_desktop.notify(type); }
    void selection() override { m_desktop.selection(); }
    bool isScreenReaderRunning() const override { return m_status.isRunning(); }
    void setIdleTimerDisabled(bool disabled) override { m_desktop.setIdleTimerDisabled(disabled); }
    bool isIdleTimerDisabled() const override { return m_desktop.isIdleTimerDisabled(); }

    [[nodiscard]] const ScreenReaderStatus &screenReader() const { return m_status; }

protected:
    void postAnnouncement(const QString &text) override;

private:
    DesktopFeedback m_desktop;
    ScreenReaderStatus m_status;
    AccessibleAnnouncer m_announcer;
};

} // namespace qvn
