// SPDX-License-Identifier: MIT
// Qt Quick tests of the kit. The harness gives the QML tests a recording feedback (with the
// screen reader on) and fails the run on any warning printed while QML loads or runs.
#include "platform/feedback/recordingfeedback.h"
#include "ui/kitfeedback.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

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

/// What the QML tests see as `harness`.
class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int warningCount READ warningCount)

public:
    qvn::RecordingFeedback feedback;

    int warningCount() const { return g_warnings.loadRelaxed(); }
    Q_INVOKABLE QStringList log() const { return feedback.log(); }
    Q_INVOKABLE int count(const QString &entry) const { return int(feedback.log().count(entry)); }
    Q_INVOKABLE QStringList announcements() const
    {
        QStringList out;
        for (const auto &call : feedback.calls()) {
            if (call.kind == qvn::FeedbackCall::Kind::Announcement)
                out.append(call.text);
        }
        return out;
    }
    Q_INVOKABLE void clear() { feedback.clear(); }
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Harness harness;

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_quick"));
        harness.feedback.setScreenReaderRunning(true);
        qvn::KitFeedback::install(&harness.feedback);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
    }
    void cleanupTestCase() { qvn::KitFeedback::install(nullptr); }
};

int main(int argc, char **argv)
{
    // The runtime directory of the test home must be private, or QStandardPaths warns.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "ui_quick", nullptr, &setup);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n",
                g_warnings.loadRelaxed());
        return failures + 1;
    }
    return failures;
}

#include "quickmain.moc"
