// SPDX-License-Identifier: MIT
#include "platform/notifications/recordingnotifications.h"

namespace qvn {

// Keeps notices and counts permission requests in memory, so that a test can read them back in
// order.
void RecordingNotifications::post(const QString &title, const QString &body)
{
    m_posted.append({ title, body });
}

QCoro::Task<bool> RecordingNotifications::requestPermission()
{
    ++m_permissionRequests;
    co_return m_granted;
}

QStringList RecordingNotifications::log() const
{
    QStringList lines;
    // An empty body still leaves the separator, as in "title | ".
    for (const PostedNotification &notice : m_posted)
        lines.append(notice.title + QStringLiteral(" | ") + notice.body);
    return lines;
}

} // namespace qvn

#include "moc_recordingnotifications.cpp"
