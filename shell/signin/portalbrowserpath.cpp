// SPDX-License-Identifier: MIT
#include "shell/signin/portalbrowserpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

namespace qvn {

// Finds the folder that holds the browser's QML module by testing for its qmldir file, and adds it
// to a QML engine's import paths.
QString portalBrowserImportPathFor(const QString &programDir)
{
    const QDir dir(programDir);
    QStringList candidates { dir.filePath(QStringLiteral("qml")) };
    // Only the last path part counts: /opt/x/bin adds /opt/x/bin/../lib/quorvane/qml, which
    // `cleanPath` shortens to /opt/x/lib/quorvane/qml.
    if (dir.dirName() == u"bin")
        candidates.append(dir.filePath(QStringLiteral("../lib/quorvane/qml")));
    for (const QString &candidate : std::as_const(candidates)) {
        const QString folder = QDir::cleanPath(candidate);
        if (QFileInfo(folder + QStringLiteral("/Quorvane/SignIn/Web/qmldir")).isFile())
            return folder;
    }
    return {};
}

QString portalBrowserImportPath()
{
    return portalBrowserImportPathFor(QCoreApplication::applicationDirPath());
}

void addPortalBrowserImportPath(QQmlEngine &engine)
{
    const QString path = portalBrowserImportPath();
    if (!path.isEmpty())
        engine.addImportPath(path);
}

} // namespace qvn
