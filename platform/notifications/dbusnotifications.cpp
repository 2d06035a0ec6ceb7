// SPDX-License-Identifier: MIT
#include "platform/notifications/dbusnotifications.h"

#include "platform/notifications/logging.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QPointer>
#include <QVariantMap>

namespace qvn {

namespace {

// Turns each notice into two asynchronous bus calls: the server's capabilities first, then Notify
// with the body and hints fitted to them. Permission is a separate question to the bus itself and
// does not gate posting. Both server calls are built here, so they share one service, path and
// interface.
QDBusMessage serverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QLatin1String(DBusNotifications::kService),
        QLatin1String(DBusNotifications::kPath), QLatin1String(DBusNotifications::kInterface), method);
}

} // namespace

DBusNotifications::DBusNotifications(
    QDBusConnection bus, QString appName, QString desktopEntry, QObject *parent)
    : LocalNotifications(parent)
    , m_bus(std::move(bus))
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
{
}

void DBusNotifications::post(const QString &title, const QString &body)
{
    if (!m_bus.isConnected()) {
        qCDebug(lcNotifications) << "no session bus: notice dropped";
        return;
    }
    // Fire and forget: the task holds the object by QPointer and never throws, so dropping it
    // lets it run to its end on its own.
    send(title, body);
}

QCoro::Task<bool> DBusNotifications::requestPermission()
{
    if (!m_bus.isConnected())
        co_return false;
    // The question goes to the bus daemon, not to the notification server, so an absent server
    // gives a plain false. Asking does not start one.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    ask << QLatin1String(kService);
    const QDBusMessage answer = co_await m_bus.asyncCall(ask);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        qCDebug(lcNotifications) << "cannot ask for the notification server:" << answer.errorMessage();
        co_return false;
    }
    co_return answer.arguments().constFirst().toBool();
}

QString DBusNotifications::bodyForServer(const QString &body, bool markup)
{
    if (!markup)
        return body;
    QString escaped = body;
    // The ampersand goes first: "<" becomes "&lt;", which a later ampersand pass would turn into
    // "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

QCoro::Task<QStringList> DBusNotifications::capabilities()
{
    const QDBusMessage answer = co_await m_bus.asyncCall(serverCall(QStringLiteral("GetCapabilities")));
    // A failed call counts as no capabilities, so the notice still goes out, unescaped and without
    // a sound.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        co_return QStringList();
    co_return answer.arguments().constFirst().toStringList();
}

// The texts are taken by value because the coroutine runs on after post() has returned, when the
// caller's strings may be gone.
QCoro::Task<> DBusNotifications::send(QString title, QString body)
{
    QPointer<DBusNotifications> self(this);
    // Asked for every notice: a server may be replaced while the app runs, and notices are rare.
    const QStringList caps = co_await capabilities();
    // The object may have been deleted during the wait, and the code below reads its members.
    if (!self)
        co_return;
    QVariantMap hints;
    hints.insert(QStringLiteral("transient"), true);
    // The hint is a D-Bus byte, and a plain int would travel as a 32-bit integer. 1 is normal
    // urgency.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    if (!m_desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    if (caps.contains(QLatin1String("sound")))
        hints.insert(QStringLiteral("sound-name"), QLatin1String(kSoundName));
    QDBusMessage notify = serverCall(QStringLiteral("Notify"));
    // The explicit types match Notify's signature. Id 0 replaces no earlier notice, and -1 leaves
    // the timeout to the server.
    notify << m_appName << uint(0) << QString() << title
           << bodyForServer(body, caps.contains(QLatin1String("body-markup"))) << QStringList() << hints
           << int(-1);
    // No member is used after this wait, so the object is not checked again.
    const QDBusMessage answer = co_await m_bus.asyncCall(notify);
    if (answer.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcNotifications).noquote()
            << "notification not shown:" << answer.errorName() << answer.errorMessage();
}

} // namespace qvn

#include "moc_dbusnotifications.cpp"
