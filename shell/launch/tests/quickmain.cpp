// SPDX-License-Identifier: MIT
// Qt Quick tests of the launch gate. The harness runs every splash on a manual clock with frames
// fired by hand (`harness.play(seconds)`), records haptics, and fails the run on any warning
// printed while QML loads or runs.
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/frameticker/manualframeticker.h"
#include "shell/launch/splashtimeline.h"
#include "ui/kitfeedback.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_LaunchPlugin)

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

public:
    qvn::ManualClock clock;
    qvn::ManualFrameTicker ticker;
    qvn::RecordingFeedback feedback;

    /// Moves the clock on by `seconds` rounded to whole frames of 1/64 s, firing each frame.
    Q_INVOKABLE void play(double seconds)
    {
        for (int frame = int(std::lround(seconds * 64)); frame > 0; --frame) {
            clock.advance(1.0 / 64);
            ticker.fire(clock.now(), clock.now() + 1.0 / 64);
        }
    }
    Q_INVOKABLE int count(const QString &entry) const { return int(feedback.log().count(entry)); }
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
        qvn::KitFeedback::install(&harness.feedback);
        harness.ticker.start();
        qvn::SplashTimeline::useForNewTimelines(&harness.clock, &harness.ticker);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
    }
    void cleanupTestCase()
    {
        qvn::SplashTimeline::useForNewTimelines(nullptr, nullptr);
        qvn::KitFeedback::install(nullptr);
    }
};

int main(int argc, char **argv)
{
    // The runtime directory of the test home must be private, or QStandardPaths warns.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "shell_launch_quick", nullptr, &setup);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        return failures + 1;
    }
    return failures;
}

#include "quickmain.moc"
