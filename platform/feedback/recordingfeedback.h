// SPDX-License-Identifier: MIT
#pragma once

#include "platform/feedback/feedback.h"

#include <QList>
#include <QStringList>

namespace qvn {

/// One call made on a `RecordingFeedback`.
struct FeedbackCall
{
    enum class Kind { Impact, Notification, Selection, Announcement, IdleTimer };

    Kind kind = Kind::Selection;
    ImpactStyle impact = ImpactStyle::Light; ///< for Impact
    double intensity = 1.0; ///< for Impact, 0…1
    NotificationType notification = NotificationType::Success; ///< for Notification
    QString text; ///< for Announcement
    bool idleTimerDisabled = false; ///< for IdleTimer

    /// Short stable text for assertions: "impact light", "impact medium", "impact rigid"
    /// (a tap below full intensity adds it with two decimals: "impact light 0.64"),
    /// "notify success", "notify error", "notify warning", "selection", "announce <text>", "idle off"
    /// (idle timer disabled, screen stays on), "idle on".
    QString toString() const;

    friend bool operator==(const FeedbackCall &, const FeedbackCall &) = default;
};

/// Feedback for tests: records every haptic, posted announcement and idle-timer change in call
/// order. The screen reader is off until `setScreenReaderRunning(true)`; announcements made
/// while it is off are not recorded, exactly as a device would not speak them.
///
///     RecordingFeedback feedback;
///     feedback.setScreenReaderRunning(true);
///     session.arrive();
///     QCOMPARE(feedback.log(), (QStringList{"notify success", "announce Arrived at Library"}));
class RecordingFeedback final : public Feedback
{
public:
    void impact(ImpactStyle style, double intensity = 1.0) override;
    void notify(NotificationType type) override;
    void selection() override;
    bool isScreenReaderRunning() const override { return m_screenReaderRunning; }
    void setIdleTimerDisabled(bool disabled) override;
    bool isIdleTimerDisabled() const override { return m_idleTimerDisabled; }

    void setScreenReaderRunning(bool running) { m_screenReaderRunning = running; }

    const QList<FeedbackCall> &calls() const { return m_calls; }
    /// The calls as `FeedbackCall::toString` texts.
    QStringList log() const;
    void clear() { m_calls.clear(); }

protected:
    void postAnnouncement(const QString &text) override;

private:
    QList<FeedbackCall> m_calls;
    bool m_screenReaderRunning = false;
    bool m_idleTimerDisabled = false;
};

} // namespace qvn
