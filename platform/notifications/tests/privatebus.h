// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

/// A dbus-daemon of the test's own: a session-type bus on a socket in a temporary folder that
/// activates no services, so nothing but the test ever answers on it. Stopped on destruction.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    /// Empty once the bus runs; else why it does not (dbus-daemon missing, no address).
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] QString address() const { return m_address; }
    /// A connection of its own to the bus, named `name` in this process.
    [[nodiscard]] QDBusConnection connect(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    mutable QStringList m_connections;
};
