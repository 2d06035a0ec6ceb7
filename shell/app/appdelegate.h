// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QObject>

namespace qvn {

class APIClient;
class AppSettings;
class LocalNotifications;

/// The app's answers to the platform's application and notification callbacks: the push token,
/// the notification permission and immediate local notices. The bundle refresh task is
/// registered by the location service on its own scheduler.
///
/// One per process, made by the program before any screen; main thread only. The settings,
/// API client and notifications are the program's and outlive the delegate.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    AppDelegate(
        AppSettings &settings, APIClient &api, LocalNotifications &notifications, QObject *parent = nullptr);

    /// Takes every push token the platform delivers from now on. Returns true.
    bool registerLaunchHandlers();

    /// Each byte as two lower-case hexadecimal digits, in order, no separators.
    [[nodiscard]] static QString pushTokenText(const QByteArray &token);
    /// Stores the token's text as "qvn.apnsToken" and sends it (PATCH "/api/me", only
    /// `apnsToken`), signed in or not: the answer and any failure are dropped. Sign-in sends
    /// the stored text again (`AppModel::startServices`).
    void storePushToken(const QByteArray &token);

    /// Asks for notification permission (alert, sound, badge); when granted, the platform
    /// registers for push messages and the token comes to `storePushToken`. Never fails and
    /// tells nothing: a refusal or failure changes nothing.
    QCoro::Task<void> requestNotificationPermission();
    /// Posts an immediate notice; fire and forget.
    void postLocalNotification(const QString &title, const QString &body);

private:
    QCoro::Task<void> uploadPushToken(QString text);

    AppSettings &m_settings;
    APIClient &m_api;
    LocalNotifications &m_notifications;
};

} // namespace qvn
