// SPDX-License-Identifier: MIT
#pragma once

#include "platform/feedback/feedback.h"

namespace qvn {

/// Feedback on a Linux desktop, which has no haptic engine: haptics are logged at debug level
/// (category "qvn.platform.feedback") and otherwise do nothing. The screen reader counts as off
/// unless configured, through `setScreenReaderRunning` or the environment variable
/// QVN_SCREEN_READER=1 read at construction; announcements are then written to the log at info
/// level. The idle timer is a flag only, as a desktop screen saver is not ours to hold off.
class DesktopFeedback final : public Feedback
{
public:
    DesktopFeedback();

    void impact(ImpactStyle style, double intensity = 1.0) override;
    void notify(NotificationType type) override;
    void selection() override;
    bool isScreenReaderRunning() const override { return m_screenReaderRunning; }
    void setIdleTimerDisabled(bool disabled) override;
    bool isIdleTimerDisabled() const override { return m_idleTimerDisabled; }

    void setScreenReaderRunning(bool running) { m_screenReaderRunning = running; }

protected:
    void postAnnouncement(const QString &text) override;

private:
    bool m_screenReaderRunning = false;
    bool m_idleTimerDisabled = false;
};

} // namespace qvn
