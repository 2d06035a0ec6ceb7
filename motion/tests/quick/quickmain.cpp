// SPDX-License-Identifier: MIT
// Qt Quick tests of the measuring screen on a whole app against the in-process dev server, the
// ride's sensors replayed on a clock of their own. QML sees `ride` besides the harness:
// `advance(seconds)` moves the sensors' clock, `background()` sends the app to the background
// and `shared()` lists the files handed to the sharing layer.
#include "core/apiclient.h"
#include "motion/motioncapturescreen.h"
#include "motion/motionuploader.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/replay/sensorreplay.h"
#include "platform/share/recordingfilesharing.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/qmlservices.h"
#include "venue/store/venuestore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_MotionPlugin)

namespace {

const QByteArray kTrace = R"({"type":"header","building":"HG","origin":{"lon":7.4,"lat":46.9},"t0":1000}
{"type":"altimeter","t":1000.5,"relAltM":-0.25}
{"type":"pedometer","t":1001,"steps":3}
)";

/// The screen's services for one test file, gone with its engine (before the app's).
class Ride : public QObject
{
    Q_OBJECT
public:
    Ride(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_replay(*qvn::SensorTrace::parse(kTrace), &m_clock)
        , m_uploader(env.api(), env.settings(), m_clock, m_dir.filePath(QStringLiteral("captures")))
    {
        m_replay.setAuthorization(qvn::AuthorizationStatus::AuthorizedWhenInUse);
        qvn::MotionCaptureScreen::Services &s = m_services;
        s.recorder.motionSensors = m_replay.motionSensorsFactory();
        s.recorder.locationManagers = m_replay.locationManagerFactory();
        s.recorder.clock = &m_clock;
        s.recorder.feedback = &env.feedback();
        s.recorder.settings = &env.settings();
        s.recorder.folder = m_dir.filePath(QStringLiteral("captures"));
        s.fused = [] {
            qvn::FusedEstimate e;
            e.lon = 7.4;
            e.lat = 46.9;
            e.levelId = QStringLiteral("QHV.HG.E");
            e.inLift = true;
            return std::optional(e);
        };
        s.uploader = &m_uploader;
        s.venue = [&env] { return std::make_unique<qvn::VenueStore>(env.api(), env.settings()); };
        s.applicationState = &m_state;
        s.sharing = &m_sharing;
        s.defaultBuildingCode = QStringLiteral("HG");
    }

    [[nodiscard]] qvn::MotionCaptureScreen::Services *services() { return &m_services; }

    Q_INVOKABLE void advance(double seconds) { m_clock.advance(seconds); }
    Q_INVOKABLE void background() { m_state.enterBackground(); }
    Q_INVOKABLE QStringList shared() const { return m_sharing.shared(); }

private:
    QTemporaryDir m_dir;
    qvn::ReplayClock m_clock { 1000 };
    qvn::SensorReplay m_replay;
    qvn::MotionUploader m_uploader;
    qvn::ManualApplicationState m_state;
    qvn::RecordingFileSharing m_sharing;
    qvn::MotionCaptureScreen::Services m_services;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "motion_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            auto *ride = new Ride(env, &engine);
            qvn::QmlServices::put(engine, ride->services());
            engine.rootContext()->setContextProperty(QStringLiteral("ride"), ride);
        });
}

#include "quickmain.moc"
