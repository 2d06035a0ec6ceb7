// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

namespace qvn {

/// Notices the app shows outside its window (a friend arrived on campus), the user's permission
/// for them, and the token of the platform's push service.
///
/// Usage (arrival notices, onboarding):
///     notifications.post(u"Grace arrived on campus"_s, u"Now at HG"_s);
///     const bool granted = co_await notifications.requestPermission();
///
/// Posting is fire and forget: nothing reports whether or when the notice was shown, and a
/// platform without a notification service drops it. Titles and bodies are plain text (they
/// carry friends' names); an implementation whose service reads markup escapes them.
///
/// Threads: main thread only. Ownership: the program owns one instance and hands out plain
/// references; the services never take ownership of it.
class LocalNotifications : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Shows an immediate notice with `title` and `body` (empty: the title alone).
    virtual void post(const QString &title, const QString &body) = 0;

    /// Asks for permission to show notices (alert, sound and badge) and answers whether it was
    /// given; never fails (a failed request answers false). When granted, the app registers
    /// for push messages where the platform has a push service: the token then arrives through
    /// `pushTokenReceived`.
    virtual QCoro::Task<bool> requestPermission() = 0;

Q_SIGNALS:
    /// The device token of the platform's push service, as raw bytes; may come again with each
    /// launch. Linux has no push service: there it never comes.
    void pushTokenReceived(const QByteArray &token);
};

} // namespace qvn
