// SPDX-License-Identifier: MIT
#pragma once

#include "platform/notifications/localnotifications.h"

#include <QList>
#include <QStringList>

namespace qvn {

/// One notice posted on a `RecordingNotifications`.
struct PostedNotification
{
    QString title;
    QString body;

    friend bool operator==(const PostedNotification &, const PostedNotification &) = default;
};

/// Notifications for tests: records every posted notice in order, answers permission requests
/// with a settable answer (granted unless told otherwise) and lets the test deliver a push token.
///
///     RecordingNotifications notifications;
///     service.receive(items);
///     QCOMPARE(notifications.log(), QStringList { "Grace arrived on campus | Now at HG" });
class RecordingNotifications final : public LocalNotifications
{
    Q_OBJECT

public:
    using LocalNotifications::LocalNotifications;

    void post(const QString &title, const QString &body) override;
    QCoro::Task<bool> requestPermission() override;

    /// The answer of later permission requests.
    void setPermissionGranted(bool granted) { m_granted = granted; }
    [[nodiscard]] int permissionRequests() const { return m_permissionRequests; }

    /// Hands `token` out as the platform would after a granted permission.
    void deliverPushToken(const QByteArray &token) { Q_EMIT pushTokenReceived(token); }

    [[nodiscard]] const QList<PostedNotification> &posted() const { return m_posted; }
    /// The posted notices as "<title> | <body>" texts.
    [[nodiscard]] QStringList log() const;
    void clear() { m_posted.clear(); }

private:
    QList<PostedNotification> m_posted;
    bool m_granted = true;
    int m_permissionRequests = 0;
};

} // namespace qvn
