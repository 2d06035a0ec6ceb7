// SPDX-License-Identifier: MIT
#pragma once

#include "platform/notifications/localnotifications.h"

#include <QDBusConnection>
#include <QStringList>

namespace qvn {

/// Notifications on a Linux desktop: each notice goes to the notification server
/// (org.freedesktop.Notifications on the session bus) as a transient popup, so it is shown as a
/// banner and kept in no notification list, with the "message-new-instant" sound where the
/// server plays sounds. The body is escaped (&, <, >) when the server reads markup in bodies,
/// as friends' names must never turn into markup; summaries are plain text for every server.
///
/// Permission is granted while a server owns the name; without a session bus it is refused and
/// notices are dropped. A server that fails a call is logged, never reported. Linux has no push
/// service, so no token ever comes.
///
/// Threads: main thread only. Every call is asynchronous; nothing blocks on the bus.
class DBusNotifications final : public LocalNotifications
{
    Q_OBJECT

public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kInterface = "org.freedesktop.Notifications";
    /// The sound of the freedesktop sound theme for an incoming message.
    static constexpr const char *kSoundName = "message-new-instant";

    /// Talks to the server on `bus` (the session bus in the program). `desktopEntry` names the
    /// app's desktop file without ".desktop", so the server shows the app's name and icon.
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString appName = QStringLiteral("VismoQHV"), QString desktopEntry = QStringLiteral("quorvane"),
        QObject *parent = nullptr);

    void post(const QString &title, const QString &body) override;
    QCoro::Task<bool> requestPermission() override;

    /// `body` as it is sent to a server with (`markup`) or without markup in bodies.
    [[nodiscard]] static QString bodyForServer(const QString &body, bool markup);

private:
    QCoro::Task<> send(QString title, QString body);
    /// The server's capabilities; empty when it does not answer.
    QCoro::Task<QStringList> capabilities();

    QDBusConnection m_bus;
    QString m_appName;
    QString m_desktopEntry;
};

} // namespace qvn
