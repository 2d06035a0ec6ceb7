// SPDX-License-Identifier: MIT
#include "shell/app/appdelegate.h"

#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/types/profilerecords.h"
#include "platform/notifications/localnotifications.h"

namespace qvn {

// Connects the platform's notifications with the settings and the API client. A delivered token is
// turned into text, stored, then uploaded in a coroutine nobody waits for; permission requests and
// local notices are passed straight on.
AppDelegate::AppDelegate(
    AppSettings &settings, APIClient &api, LocalNotifications &notifications, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_api(api)
    , m_notifications(notifications)
{
}

bool AppDelegate::registerLaunchHandlers()
{
    // A unique connection makes repeated calls harmless: a second one adds nothing, so a token is
    // still handled once.
    connect(&m_notifications, &LocalNotifications::pushTokenReceived, this, &AppDelegate::storePushToken,
        Qt::UniqueConnection);
    return true;
}

QString AppDelegate::pushTokenText(const QByteArray &token)
{
    // The bytes 0x0A 0xFF become "0aff"; the leading zero is kept.
    return QString::fromLatin1(token.toHex());
}

void AppDelegate::storePushToken(const QByteArray &token)
{
    const QString text = pushTokenText(token);
    // Stored before the upload starts, so a failed request does not lose the token.
    m_settings.setApnsToken(text);
    detach(uploadPushToken(text), "push token upload");
}

// Takes the text by value because the coroutine can outlive the caller's local string.
QCoro::Task<void> AppDelegate::uploadPushToken(QString text)
{
    MePatch patch;
    patch.apnsToken = std::move(text);
    try {
        co_await m_api.updateMe(std::move(patch));
    } catch (const std::exception &) {
        // Without a session the call fails; the stored text goes out with the next sign-in.
    }
}

QCoro::Task<void> AppDelegate::requestNotificationPermission()
{
    co_await m_notifications.requestPermission();
}

void AppDelegate::postLocalNotification(const QString &title, const QString &body)
{
    m_notifications.post(title, body);
}

} // namespace qvn

#include "moc_appdelegate.cpp"
