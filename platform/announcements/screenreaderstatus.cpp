// SPDX-License-Identifier: MIT
#include "platform/announcements/screenreaderstatus.h"

#include "platform/announcements/logging.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

namespace qvn {

namespace {

// Tracks the screen reader flag over D-Bus by combining a change signal, a watcher on the
// service's owner and an asynchronous read. All three paths end in `setFlag`, which reports a
// change only when the visible state differs. A counter of change signals lets a slow read notice
// that its answer is out of date.
const QLatin1String kService("org.a11y.Bus");
const QLatin1String kPath("/org/a11y/bus");
const QLatin1String kStatusInterface("org.a11y.Status");
const QLatin1String kFlag("ScreenReaderEnabled");
const QLatin1String kProperties("org.freedesktop.DBus.Properties");

} // namespace

ScreenReaderStatus::ScreenReaderStatus(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_forced(qEnvironmentVariableIntValue("QVN_SCREEN_READER") == 1)
{
    // Without a connection nothing is subscribed or read, so the state stays at what the
    // environment variable set.
    if (!m_bus.isConnected())
        return;
    // Subscribed before the first read, so a change made while that read is under way is still
    // heard.
    m_bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) {
            // An empty new owner means the service left the bus, so its last flag no longer
            // counts.
            if (newOwner.isEmpty())
                setFlag(false);
            else
                readFlag(); // runs on by itself; it holds this object by QPointer
        });
    readFlag();
}

QCoro::Task<> ScreenReaderStatus::readFlag()
{
    // The object may be destroyed while the coroutine waits; the guarded pointer then turns null,
    // and no member may be touched.
    QPointer<ScreenReaderStatus> self(this);
    const quint64 changesBefore = m_changes;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kStatusInterface << kFlag;
    // A desktop without the launcher has no screen reader: do not start one for the question.
    get.setAutoStartService(false);
    const QDBusMessage answer = co_await m_bus.asyncCall(get);
    // If the counter was 3 when the read began and is 4 now, a signal brought a newer value and
    // this answer is dropped.
    if (!self || m_changes != changesBefore)
        co_return;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        qCDebug(lcAnnouncements) << "no accessibility bus:" << answer.errorMessage();
        co_return;
    }
    // The properties interface wraps the value in a D-Bus variant, which has to be unwrapped
    // before the conversion to bool.
    setFlag(answer.arguments().constFirst().value<QDBusVariant>().variant().toBool());
}

void ScreenReaderStatus::onPropertiesChanged(
    const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    if (interface != kStatusInterface)
        return;
    if (const auto it = changed.constFind(kFlag); it != changed.constEnd()) {
        ++m_changes;
        setFlag(it->toBool());
    } else if (invalidated.contains(kFlag))
        readFlag();
}

void ScreenReaderStatus::setFlag(bool flag)
{
    // Compares the combined state, so a forced status emits nothing when the flag flips.
    const bool wasRunning = isRunning();
    m_flag = flag;
    if (isRunning() != wasRunning)
        Q_EMIT runningChanged(isRunning());
}

} // namespace qvn

#include "moc_screenreaderstatus.cpp"
