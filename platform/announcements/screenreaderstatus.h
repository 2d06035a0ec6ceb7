// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace qvn {

/// Whether a screen reader runs on this desktop: the `ScreenReaderEnabled` flag of the
/// accessibility bus launcher (org.a11y.Bus, interface org.a11y.Status), which screen readers
/// such as Orca raise while they run. Followed live through its PropertiesChanged signal and
/// read again whenever the launcher (re)appears; the launcher is never started for this (a
/// desktop without it has no screen reader). QVN_SCREEN_READER=1 in the environment, read at
/// construction, counts as running whatever the flag says.
///
/// Threads: main thread. Starts false until the first answer arrives.
class ScreenReaderStatus final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    /// Follows the flag on `bus` (the session bus in the program).
    explicit ScreenReaderStatus(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    [[nodiscard]] bool isRunning() const { return m_forced || m_flag; }

Q_SIGNALS:
    void runningChanged(bool running);

private Q_SLOTS:
    void onPropertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    QCoro::Task<> readFlag();
    void setFlag(bool flag);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_forced = false;
    bool m_flag = false;
    /// Raised by every change signal, so that a read answered after it cannot undo it.
    quint64 m_changes = 0;
};

} // namespace qvn
