// SPDX-License-Identifier: MIT
// Qt Quick tests of the map's QML types. Any warning printed while QML loads or runs fails the
// run.
#include "platform/lookaround/stilllookaround.h"

#include <QAtomicInt>
#include <QFile>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Quorvane_MapPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

QtMessageHandler g_previous = nullptr;
QAtomicInt g_warnings = 0;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // The runtime directory of the test home must be private, or QStandardPaths warns.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(failOnWarnings);
    qmlRegisterType<qvn::StillLookAround>("Quorvane.TestLookAround", 1, 0, "StillLookAround");
    const int failures = quick_test_main(argc, argv, "map_quick", nullptr);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        return failures + 1;
    }
    return failures;
}
