// SPDX-License-Identifier: MIT
#include "tools/shot/motionshots.h"

#include "core/appsettings.h"
#include "motion/motioncapturescreen.h"
#include "motion/motionuploader.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "platform/share/recordingfilesharing.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserver.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/store/venuestore.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <optional>

namespace qvn {
namespace {

using shot::err;

using shot::findItem;

/// What one picture works with, made afresh for each: the ride's clock and sensors, the
/// captures folder and its uploader, the settings that remember uploaded files (an earlier
/// picture's file of the same name would count as sent), the venue's cache.
struct Ride
{
    // Members are destroyed in reverse order, so the folder goes last, after the settings and
    // uploader that use paths in it. Likewise the sensors go before the clock they point to.
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ReplayClock> clock;
    std::unique_ptr<SensorReplay> sensors;
    std::unique_ptr<MotionUploader> uploader;
    ManualApplicationState state;
    RecordingFileSharing sharing;
    // Holds bare pointers to the members above, so the ride must outlive the screen that is given
    // these services.
    MotionCaptureScreen::Services services;
};

// Takes one picture per call of shoot: prepare builds a ride, the QML engine makes the screen on
// top of it, settle waits for the form, runSteps plays the steps, and the window is grabbed. The
// environment with its dev server is kept from picture to picture, so shoot sets the server's
// faults at the start and clears them at the end.
class MotionShots
{
public:
    MotionShots() { KitFeedback::install(&m_env.feedback()); }

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        // Only the exact names "dark" and "parchment" change the look; any other theme is drawn
        // light.
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        SystemPrefs::shared()->setReduceMotion(true);
        const QJsonArray steps = state.value("steps").toArray();
        // Set before the screen exists, so that its venue requests already meet the fault. A
        // "venueDown" step is too late once the steps run.
        m_env.server().server().setFaults(
            firstOf(steps, "venueDown") ? dev::DevFaults::unavailable() : dev::DevFaults {});
        if (!prepare(steps))
            return false;
        bool drawn = false;
        {
            // The engine has a block of its own so that window and screen are gone before
            // m_ride.reset() below; the screen's services point into the ride.
            QQmlApplicationEngine engine;
            // Must come before loadData, which makes the screen that needs these services.
            QmlServices::put(engine, &m_ride->services);
            engine.loadData(QByteArrayLiteral(
                "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Motion\n"
                "PhoneWindow { visible: true; content: Component { MotionCaptureView {} } }\n"));
            // QML that does not load leaves no root object. Window and m_screen are then null, and
            // the picture counts as not drawn.
            auto *window = engine.rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
            m_screen = window ? window->findChild<MotionCaptureScreen *>() : nullptr;
            // The order matters: settle and runSteps use m_screen without a check, and the steps
            // expect a form that has finished loading.
            if (m_screen && m_screen->ready() && settle() && runSteps(steps, *window)) {
                shot::runFor(300);
                // A pushed page wholly in view, not halfway in.
                const QImage image = shot::grabSettled(*window);
                drawn = !image.isNull() && image.save(path, "PNG");
            }
            m_screen = nullptr;
        }
        m_env.server().server().setFaults({});
        m_ride.reset();
        return drawn;
    }

private:
    // Tells whether any step has the key, without looking at its value, so {"venueDown": false}
    // still takes the venue down.
    static bool firstOf(const QJsonArray &steps, const char *key)
    {
        for (const QJsonValue &step : steps) {
            if (step.toObject().contains(QLatin1String(key)))
                return true;
        }
        return false;
    }

    /// A fresh ride: the trace the steps name, an empty captures folder (or a file in its place).
    bool prepare(const QJsonArray &steps)
    {
        QString trace = QStringLiteral("lift-ride");
        // The last "trace" step wins, wherever it stands in the list. Without one,
        // scenario-lift-ride.ndjson is read.
        for (const QJsonValue &step : steps) {
            if (step.toObject().contains("trace"))
                trace = step.toObject().value("trace").toString();
        }
        QString error;
        const auto recorded = SensorTrace::read(
            testing::ScreenTestEnv::campusDir() + QStringLiteral("/traces/scenario-%1.ndjson").arg(trace),
            &error);
        if (!recorded) {
            err() << "qvn-shot: no ride " << trace << ": " << error << Qt::endl;
            return false;
        }
        m_ride = std::make_unique<Ride>();
        Ride &ride = *m_ride;
        // The clock begins at the trace's own start time, and the sensors replay against this same
        // clock, so moving it is what moves the ride.
        ride.clock = std::make_unique<ReplayClock>(recorded->t0);
        ride.sensors = std::make_unique<SensorReplay>(*recorded, ride.clock.get());
        ride.sensors->setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        const QString folder = ride.dir.filePath(QStringLiteral("captures"));
        // Opening the file for writing is enough to create it, and a file under this name keeps a
        // folder from being made there.
        if (firstOf(steps, "blockFolder")) {
            QFile blocker(folder);
            if (!blocker.open(QIODevice::WriteOnly))
                return false;
        }
        ride.settings = std::make_unique<AppSettings>(ride.dir.filePath(QStringLiteral("settings.ini")));
        ride.uploader = std::make_unique<MotionUploader>(m_env.api(), *ride.settings, *ride.clock, folder);
        const bool stairs = trace == u"stair-climb";
        MotionCaptureScreen::Services &s = ride.services;
        s.recorder.motionSensors = ride.sensors->motionSensorsFactory();
        s.recorder.locationManagers = ride.sensors->locationManagerFactory();
        s.recorder.clock = ride.clock.get();
        s.recorder.feedback = &m_env.feedback();
        s.recorder.settings = ride.settings.get();
        // The same folder as the uploader's above; the two must agree, or the uploader would look
        // elsewhere than where the recordings go.
        s.recorder.folder = folder;
        // The user stands at HG's lift on the ground floor; on the stairs the fused estimate
        // knows no lift.
        s.fused = [stairs] {
            FusedEstimate estimate;
            estimate.lon = 7.437413;
            estimate.lat = 46.9508965;
            estimate.levelId = QStringLiteral("QHV.HG.E");
            estimate.inLift = !stairs;
            return std::optional(estimate);
        };
        s.uploader = ride.uploader.get();
        // Reads m_ride when it is called, not now, so the ride must still be there. The cache lies
        // in the ride's folder and therefore starts empty for each picture.
        s.venue = [this] {
            auto store = std::make_unique<VenueStore>(m_env.api(), m_env.settings());
            store->setCacheDirectory(m_ride->dir.filePath(QStringLiteral("venue-cache")));
            return store;
        };
        s.applicationState = &ride.state;
        s.sharing = &ride.sharing;
        s.defaultBuildingCode = QStringLiteral("HG");
        return true;
    }

    /// The form has its floors and units (or gave up on them).
    bool settle()
    {
        // Loading that ends in an error also ends the wait, which lets a picture show the venue
        // being down. After 10 s it gives up and no picture is taken.
        return shot::runUntil(
            [this] { return !m_screen->venueLoading() && !m_screen->loadingUnits(); }, 10000);
    }

    // The replay's time jumps by the given seconds, then 50 ms of real time let the event loop
    // deliver what that set off.
    void advance(double seconds)
    {
        m_ride->clock->advance(seconds);
        shot::runFor(50);
    }

    bool runSteps(const QJsonArray &steps, QQuickWindow &window)
    {
        for (const QJsonValue &step : steps) {
            if (!run(step.toObject(), window)) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                return false;
            }
        }
        return true;
    }

    // The first key that matches below decides, so a step with two keys runs only one of them. An
    // unknown key returns false, and a misspelt step thus stops the picture instead of being
    // passed over.
    bool run(const QJsonObject &step, QQuickWindow &window)
    {
        MotionCaptureScreen &screen = *m_screen;
        if (step.contains("trace") || step.contains("venueDown") || step.contains("blockFolder"))
            return true; // taken before the screen was made
        if (step.contains("kind")) {
            screen.setKindName(step.value("kind").toString());
            // Read back because the screen may not take the name; then waits, since another kind
            // can load units again.
            return screen.kindName() == step.value("kind").toString() && settle();
        }
        if (step.contains("start")) {
            if (!screen.canStart())
                return false;
            screen.startRecording();
            // A start that ends in a setup error counts as run, so that the error itself can be
            // pictured, for instance after "blockFolder".
            return screen.recorder()->isRecording() || !screen.setupError().isEmpty();
        }
        if (step.contains("advance")) {
            // In steps of the live panel's tick, as the ride would pass.
            double left = step.value("advance").toDouble();
            // With a tick of T, an advance of 2.5 T runs as T, T and 0.5 T. An exact 2 T runs as T
            // in the loop and T after it, because the loop stops once no more than one tick is
            // left.
            for (; left > MotionCaptureScreen::kLiveTickS; left -= MotionCaptureScreen::kLiveTickS)
                advance(MotionCaptureScreen::kLiveTickS);
            advance(left);
            return true;
        }
        if (step.contains("mark")) {
            const QString title = step.value("mark").toString();
            // The step names the button by its title, and the mark is made with that button's own
            // label and target flag. A title not among the current buttons fails the step.
            for (const QVariant &button : screen.markButtons()) {
                const QVariantMap map = button.toMap();
                if (map.value("title").toString() == title) {
                    screen.mark(map.value("label").toString(), map.value("toTarget").toBool());
                    return true;
                }
            }
            return false;
        }
        if (step.contains("background")) {
            m_ride->state.enterBackground();
            return true;
        }
        if (step.contains("stop")) {
            screen.stopRecording();
            return !screen.recorder()->isRecording();
        }
        if (step.contains("uploads")) {
            dev::DevFaults faults;
            // 503 makes only the upload path answer with 503, while 0 leaves the faults empty and
            // so lifts them. setFaults gets a whole new set, so a "venueDown" from before ends
            // here as well.
            if (const int status = step.value("uploads").toInt(); status != 0) {
                faults.pathPrefix = QString::fromLatin1(MotionUploader::kPath);
                faults.errorStatus = status;
            }
            m_env.server().server().setFaults(faults);
            return true;
        }
        if (step.contains("savedStatus")) {
            const QString text = step.value("savedStatus").toString();
            // The whole text must match. On a timeout the text actually shown is printed, to
            // compare with the step.
            const bool seen
                = shot::runUntil([&screen, &text] { return screen.lastSavedStatusText() == text; }, 10000);
            if (!seen)
                err() << "qvn-shot: the saved file reads " << screen.lastSavedStatusText() << Qt::endl;
            return seen;
        }
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            return shot::runUntil(
                [&window, &name] {
                    // Looked up afresh at each try, since the item may not exist yet or may be
                    // replaced meanwhile. isVisible also needs visible parents, but an item
                    // scrolled out of the window still passes.
                    QQuickItem *item = findItem(window.contentItem(), name);
                    return item && item->isVisible();
                },
                10000);
        }
        return false;
    }

    // Declared before the ride so that it is destroyed after it: the ride's uploader is built on
    // this environment's api().
    testing::ScreenTestEnv m_env;
    std::unique_ptr<Ride> m_ride;
    MotionCaptureScreen *m_screen = nullptr;
};

} // namespace

int runMotionShots(const QCommandLineParser &parser)
{
    return shot::runScreenShots<MotionShots>(parser, QStringLiteral("motion"));
}

} // namespace qvn
