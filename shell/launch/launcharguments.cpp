// SPDX-License-Identifier: MIT
#include "shell/launch/launcharguments.h"

#include <QCoreApplication>

namespace qvn {

// Looks for one exact argument in the process's list. QML gets its instance from create() and the
// engine owns it; the static overload needs no instance.
LaunchArguments *LaunchArguments::create(QQmlEngine *, QJSEngine *)
{
    return new LaunchArguments;
}

bool LaunchArguments::skipSplash() const
{
    return skipSplash(QCoreApplication::arguments());
}

bool LaunchArguments::skipSplash(const QStringList &arguments)
{
    return arguments.contains(QLatin1String(kSkipLaunch), Qt::CaseSensitive);
}

} // namespace qvn

#include "moc_launcharguments.cpp"
