// SPDX-License-Identifier: MIT
#include "privatebus.h"

#include <QFile>
#include <QStandardPaths>

// Starts a dbus-daemon with a configuration written to a temporary folder, reads the address it
// prints and opens named connections to it. A failed start leaves a message in the error text
// instead of throwing, so callers check that before they connect. The destructor closes the
// connections before it ends the daemon.
PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon not found (Debian package dbus-daemon)");
        return;
    }
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(m_dir.path())
            .toUtf8());
    // Closing flushes the text to disk, which has to happen before the daemon starts and reads it.
    config.close();
    m_daemon.setProgram(daemon);
    // Without forking, the daemon stays the direct child that the destructor kills. Descriptor 1
    // is its standard output, where the address is read.
    m_daemon.setArguments({ QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1") });
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    // The daemon prints its address once it listens.
    while (m_daemon.waitForReadyRead(10000) && !m_daemon.canReadLine()) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon gave no address: ")
            + QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

// Qt keeps a named connection until it is disconnected by name, so each name is remembered for the
// destructor.
QDBusConnection PrivateBus::connect(const QString &name) const
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
