// SPDX-License-Identifier: MIT
#include "shell/signin/portalbrowserpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

namespace qvn {

QString portalBrowserImportPath()
{
    static const QStringList candidates { QStringLiteral("qml"), QStringLiteral("lib/quorvane/qml") };
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up <= 3; ++up) {
        for (const QString &candidate : candidates) {
            const QString folder = dir.filePath(candidate);
            if (QFileInfo::exists(folder + QStringLiteral("/Quorvane/SignIn/Web/qmldir")))
                return QDir::cleanPath(folder);
        }
        if (!dir.cdUp())
            break;
    }
    return {};
}

void addPortalBrowserImportPath(QQmlEngine &engine)
{
    const QString path = portalBrowserImportPath();
    if (!path.isEmpty())
        engine.addImportPath(path);
}

} // namespace qvn
