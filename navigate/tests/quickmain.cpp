// SPDX-License-Identifier: MIT
// Qt Quick tests of the navigate model as QML reads it: one model without a server (nothing
// is loaded) is handed to every test as the context property `navModel`. Any warning printed
// while QML loads or runs fails the run.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appsettings.h"
#include "navigate/navigatemodel.h"
#include "platform/clock/manualclock.h"
#include "venue/store/venuestore.h"

#include <QAtomicInt>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

// Runs the QML tests against one navigate model and fails the run if a warning is printed. main
// installs the counting message handler, then starts Qt Quick Test with Setup, which builds the
// model and publishes it to the engine; the count is checked after the tests return.
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

namespace {

QtMessageHandler g_previous = nullptr;
QAtomicInt g_warnings = 0;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Messages can come from different threads, hence the atomic counter.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

class Setup : public QObject
{
    Q_OBJECT

public slots:
    // Qt Quick Test finds this slot by name through the meta-object, so renaming it would leave
    // navModel unset.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        settings = std::make_unique<qvn::AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        api = std::make_unique<qvn::APIClient>(qvn::AppConfig {});
        qvn::NavigateModel::Services s;
        s.clock = &clock;
        s.defaultBuildingCode = QStringLiteral("HG");
        s.campusCentre = qvn::NavLonLat { 8.5, 47.3 };
        // The factory borrows api and settings, so both are created before the model.
        s.venue = [this] { return std::make_unique<qvn::VenueStore>(*api, *settings); };
        model = std::make_unique<qvn::NavigateModel>(s);
        engine->rootContext()->setContextProperty(QStringLiteral("navModel"), model.get());
    }
    void cleanupTestCase() { model.reset(); }

private:
    QTemporaryDir dir;
    qvn::ManualClock clock { 1.8e9 };
    std::unique_ptr<qvn::AppSettings> settings;
    std::unique_ptr<qvn::APIClient> api;
    // Members are destroyed in reverse order, so standing last lets the model go before the clock,
    // settings and api.
    std::unique_ptr<qvn::NavigateModel> model;
};

} // namespace

int main(int argc, char **argv)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Qt warns about a runtime directory open to other users, and that warning would be counted as
    // a failure.
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "navigate_quick", nullptr, &setup);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        // Adding one makes the exit code nonzero even when every test passed.
        return failures + 1;
    }
    return failures;
}

#include "quickmain.moc"
