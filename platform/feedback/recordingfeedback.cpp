// SPDX-License-Identifier: MIT
#include "platform/feedback/recordingfeedback.h"

namespace qvn {

// Records feedback calls as values and renders them as short texts for tests to compare. Each
// override fills a FeedbackCall and appends it to one list, which therefore keeps call order;
// fields that don't belong to the kind stay at their defaults. log passes the list through
// toString. Announcements come by way of the base class's announce, which drops them when the text
// is empty or the reader is off.
QString FeedbackCall::toString() const
{
    switch (kind) {
    case Kind::Impact: {
        // Indexed by the enum's value, so the order must stay that of ImpactStyle.
        static const char *const names[] = { "impact light", "impact medium", "impact rigid" };
        const QString name = QString::fromLatin1(names[static_cast<int>(impact)]);
        // Only exactly 1.0 leaves the number out: 0.5 adds "0.50", and 0.999 rounds to "1.00".
        return intensity == 1.0 ? name : name + u' ' + QString::number(intensity, 'f', 2);
    }
    case Kind::Notification:
        switch (notification) {
        case NotificationType::Success:
            return QStringLiteral("notify success");
        case NotificationType::Error:
            return QStringLiteral("notify error");
        case NotificationType::Warning:
            return QStringLiteral("notify warning");
        }
        // Reached only by a value outside the enumerators; with no default case, a compiler can
        // warn when a new type lacks its text.
        return QStringLiteral("notify");
    case Kind::Selection:
        return QStringLiteral("selection");
    case Kind::Announcement:
        return QStringLiteral("announce ") + text;
    case Kind::IdleTimer:
        // The text names the state of the timer, not of the flag, so true reads "idle off".
        return idleTimerDisabled ? QStringLiteral("idle off") : QStringLiteral("idle on");
    }
    return QStringLiteral("unknown");
}

void RecordingFeedback::impact(ImpactStyle style, double intensity)
{
    FeedbackCall call;
    call.kind = FeedbackCall::Kind::Impact;
    call.impact = style;
    call.intensity = intensity;
    m_calls.append(call);
}

void RecordingFeedback::notify(NotificationType type)
{
    FeedbackCall call;
    call.kind = FeedbackCall::Kind::Notification;
    call.notification = type;
    m_calls.append(call);
}

void RecordingFeedback::selection()
{
    FeedbackCall call;
    call.kind = FeedbackCall::Kind::Selection;
    m_calls.append(call);
}

void RecordingFeedback::setIdleTimerDisabled(bool disabled)
{
    // Recorded even when the value is unchanged, so repeated calls show up in the log.
    m_idleTimerDisabled = disabled;
    FeedbackCall call;
    call.kind = FeedbackCall::Kind::IdleTimer;
    call.idleTimerDisabled = disabled;
    m_calls.append(call);
}

void RecordingFeedback::postAnnouncement(const QString &text)
{
    FeedbackCall call;
    call.kind = FeedbackCall::Kind::Announcement;
    call.text = text;
    m_calls.append(call);
}

QStringList RecordingFeedback::log() const
{
    QStringList out;
    out.reserve(m_calls.size());
    for (const FeedbackCall &call : m_calls)
        out.append(call.toString());
    return out;
}

} // namespace qvn
