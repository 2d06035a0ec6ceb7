// SPDX-License-Identifier: MIT
// Qt Quick tests of the measuring screen on the dev server's campus with a replayed ride. QML
// sees `ride`: `advance(seconds)` moves the sensors' clock, `background()` sends the app to
// the background, `shared()` lists the files handed to the sharing layer, `failUploads(status)`
// makes the server answer uploads with that status (0: normally). Any warning printed while
// QML loads or runs fails the run.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "motion/motioncapturescreen.h"
#include "motion/motionuploader.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"
#include "platform/share/recordingfilesharing.h"
#include "tools/devserver/devserverthread.h"
#include "venue/store/venuestore.h"

#include <QAtomicInt>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_MotionPlugin)

namespace {

QtMessageHandler g_previous = nullptr;
QAtomicInt g_warnings = 0;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

const QByteArray kTrace = R"({"type":"header","building":"HG","origin":{"lon":7.4,"lat":46.9},"t0":1000}
{"type":"altimeter","t":1000.5,"relAltM":-0.25}
{"type":"pedometer","t":1001,"steps":3}
)";

class Ride : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void advance(double seconds) { clock->advance(seconds); }
    Q_INVOKABLE void background() { state.enterBackground(); }
    Q_INVOKABLE QStringList shared() const { return sharing.shared(); }
    Q_INVOKABLE void failUploads(int status)
    {
        qvn::dev::DevFaults faults;
        if (status != 0) {
            faults.pathPrefix = QStringLiteral("/api/contribute/motion");
            faults.errorStatus = status;
        }
        server->server().setFaults(faults);
    }

    qvn::dev::DevServerThread *server = nullptr;
    qvn::ReplayClock *clock = nullptr;
    qvn::ManualApplicationState state;
    qvn::RecordingFileSharing sharing;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        server.emplace();
        qvn::AppConfig config;
        config.baseURL = server->baseURL();
        api = std::make_unique<qvn::APIClient>(config);
        {
            QMutexLocker lock(&server->server().state().mutex);
            api->setToken(server->server().state().issueToken(QStringLiteral("u-ada")));
        }
        settings = std::make_unique<qvn::AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        replay = std::make_unique<qvn::SensorReplay>(*qvn::SensorTrace::parse(kTrace), &clock);
        replay->setAuthorization(qvn::AuthorizationStatus::AuthorizedWhenInUse);
        const QString folder = dir.filePath(QStringLiteral("captures"));
        uploader = std::make_unique<qvn::MotionUploader>(*api, *settings, clock, folder);
        ride.server = &*server;
        ride.clock = &clock;

        qvn::MotionCaptureScreen::Services s;
        s.recorder.motionSensors = replay->motionSensorsFactory();
        s.recorder.locationManagers = replay->locationManagerFactory();
        s.recorder.clock = &clock;
        s.recorder.feedback = &feedback;
        s.recorder.settings = settings.get();
        s.recorder.folder = folder;
        s.fused = [] {
            qvn::FusedEstimate e;
            e.lon = 7.4;
            e.lat = 46.9;
            e.levelId = QStringLiteral("QHV.HG.E");
            e.inLift = true;
            return std::optional(e);
        };
        s.uploader = uploader.get();
        s.venue = [this] { return std::make_unique<qvn::VenueStore>(*api, *settings); };
        s.applicationState = &ride.state;
        s.sharing = &ride.sharing;
        s.defaultBuildingCode = QStringLiteral("HG");
        qvn::MotionCaptureScreen::install(&s);
        engine->rootContext()->setContextProperty(QStringLiteral("ride"), &ride);
    }
    void cleanupTestCase()
    {
        qvn::MotionCaptureScreen::install(nullptr);
        uploader.reset();
        replay.reset();
        api.reset();
        server.reset();
    }

private:
    QTemporaryDir dir;
    qvn::ReplayClock clock { 1000 };
    qvn::RecordingFeedback feedback;
    Ride ride;
    std::optional<qvn::dev::DevServerThread> server;
    std::unique_ptr<qvn::APIClient> api;
    std::unique_ptr<qvn::AppSettings> settings;
    std::unique_ptr<qvn::SensorReplay> replay;
    std::unique_ptr<qvn::MotionUploader> uploader;
};

} // namespace

int main(int argc, char **argv)
{
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "motion_quick", nullptr, &setup);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        return failures + 1;
    }
    return failures;
}

#include "quickmain.moc"
