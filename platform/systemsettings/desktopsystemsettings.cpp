// SPDX-License-Identifier: MIT
#include "platform/systemsettings/desktopsystemsettings.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace qvn {

namespace {

// Tries a fixed list of settings programs and starts the first one found as a separate process.
// The search runs again on each request, so a program installed while the app runs is found.
Q_LOGGING_CATEGORY(lcSystemSettings, "qvn.platform.systemsettings")

} // namespace

// The order is the priority: with both systemsettings and lxqt-config installed, systemsettings is
// started.
const QStringList DesktopSystemSettings::kPrograms { QStringLiteral("gnome-control-center"),
    QStringLiteral("systemsettings"), QStringLiteral("xfce4-settings-manager"),
    QStringLiteral("cinnamon-settings"), QStringLiteral("mate-control-center"),
    QStringLiteral("lxqt-config") };

DesktopSystemSettings::DesktopSystemSettings(QStringList searchPaths)
    : m_searchPaths(std::move(searchPaths))
{
}

QString DesktopSystemSettings::program() const
{
    for (const QString &name : kPrograms) {
        const QString path = QStandardPaths::findExecutable(name, m_searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void DesktopSystemSettings::openAppSettings()
{
    const QString path = program();
    if (path.isEmpty()) {
        qCInfo(lcSystemSettings) << "no settings application installed; open the system settings by hand";
        return;
    }
    // Detached, so the program can outlive the app; the result tells only whether it started.
    if (!QProcess::startDetached(path, {}))
        qCWarning(lcSystemSettings) << "could not start" << path;
}

} // namespace qvn
