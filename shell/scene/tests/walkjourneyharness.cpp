// SPDX-License-Identifier: MIT
#include "shell/scene/tests/walkjourneyharness.h"

#include "contribute/ar/arassisttracker.h"
#include "contribute/walk/contributecontroller.h"
#include "core/appsettings.h"
#include "positioning/service/sensorrecorder.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"
#include "ui/qmlservices.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>

namespace qvn::testing {

// Wires the guided walk's screens to the test environment and moves a synthetic camera through it.
// The constructor fills the service structs, whose pointers lead to the environment and to this
// object's own members, and then hands them to the screens and the QML engine. Walking methods
// move the camera in steps of at most 0.3 m, and takeStep() lets the clock and the tracker catch
// up after each one. The remaining methods read the controller, or read and clear the dev server's
// records under its mutex.
WalkJourneyHarness::WalkJourneyHarness(ScreenTestEnv &env, QQmlEngine &engine)
    : QObject(&engine)
    , m_env(env)
    , m_uploader(env.clock(), m_folder.path())
    , m_camera(env.clock())
{
    m_radio->setPoweredOn(true);

    m_services.app = &env.app();
    m_services.settings = &env.settings();
    m_services.feedback = &env.feedback();
    m_services.clock = &env.clock();
    // The radio is captured as a shared pointer, so every recorder made here sees the same power
    // state and keeps it alive.
    m_services.makeRecorder = [&env, radio = m_radio] {
        return std::make_unique<SensorRecorder>(
            env.location().locationManagerFactory(), env.location().motionSensorsFactory(), radio);
    };
    m_services.makeArSession = [camera = &m_camera] { return camera->makeSession(); };
    // The camera stands on each walk as it is planned, a detour from where the walker is.
    m_services.controllerMade = [camera = &m_camera](ContributeController &c) {
        // The controller is also the connection's context, so the link ends with it. When the
        // mission is cleared, the camera keeps its last route.
        QObject::connect(&c, &ContributeController::missionChanged, &c, [camera, controller = &c] {
            if (controller->mission())
                camera->setRoute(*controller->mission());
        });
    };
    m_services.uploader = &m_uploader;
    m_services.systemSettings = &m_systemSettings;
    m_services.baseURL = env.server().baseURL();
    m_services.defaultBuilding = QStringLiteral("HG");
    m_services.campusBuildingCodes = { QStringLiteral("HG") };
    m_services.freeScanLevels = { QStringLiteral("QHV.HG.D"), QStringLiteral("QHV.HG.E") };
    m_services.defaultFreeLevel = QStringLiteral("QHV.HG.E");
    ContributeScreen::install(&m_services);

    // The walk map keeps its ring still and waits for a second tap on the app's clock; the
    // walk's rooms come from the dev server's sample campus.
    m_prefs.setReduceMotion(true);
    m_mapServices.prefs = &m_prefs;
    m_mapServices.headings = env.location().locationManagerFactory();
    m_mapServices.clock = &env.clock();
    m_missionServices.makeVenueStore
        = [&env] { return std::make_unique<VenueStore>(env.api(), env.settings()); };
    QmlServices::put(engine, &m_mapServices);
    QmlServices::put(engine, &m_missionServices);
}

WalkJourneyHarness::~WalkJourneyHarness()
{
    // The installed services are a member of this object, so they are withdrawn before that member
    // is destroyed.
    ContributeScreen::install(nullptr);
}

void WalkJourneyHarness::walkCamera(ContributeScreen *screen, double metres)
{
    // Walking 1 m takes steps of 0.3, 0.3, 0.3 and 0.1 m, and the short last one still costs a
    // full quarter second. The tolerance stops a rounding remainder, such as 0.9 m leaves, from
    // adding a step.
    for (double left = metres; left > 1e-9; left -= 0.3) {
        m_camera.setWalked(m_camera.walked() + std::min(0.3, left));
        takeStep(screen);
    }
}

void WalkJourneyHarness::walkToDoor(ContributeScreen *screen)
{
    const ContributeCheckpoint *stop = screen->controller()->currentCheckpoint();
    // Without a current stop the camera stays put and no time passes.
    if (!stop)
        return;
    const RoutePoint on = m_camera.routePoint();
    // The offset runs from the camera's point on the route to the stop, not from where it stands
    // aside.
    stepAside(screen, { stop->x - on.x, stop->y - on.y });
}

void WalkJourneyHarness::walkBackToRoute(ContributeScreen *screen)
{
    stepAside(screen, {});
}

void WalkJourneyHarness::stepAside(ContributeScreen *screen, RoutePoint offset)
{
    const RoutePoint from = m_camera.aside();
    const double length = std::hypot(offset.x - from.x, offset.y - from.y);
    // Rounding up keeps each step within 0.3 m: 1 m becomes 4 steps of 0.25 m. A zero length gives
    // no steps, so the division below is never reached.
    const int steps = int(std::ceil(length / 0.3));
    for (int k = 1; k <= steps; ++k) {
        const double f = double(k) / steps;
        // Each position is computed from the starting point, so rounding errors do not add up over
        // the steps.
        m_camera.setAside({ from.x + f * (offset.x - from.x), from.y + f * (offset.y - from.y) });
        takeStep(screen);
    }
}

// A quarter second on (0.3 m at 1.2 m/s), the camera's frame taken in.
void WalkJourneyHarness::takeStep(ContributeScreen *screen)
{
    m_env.advance(0.25);
    screen->controller()->ar().drainQueue();
    // Delivers the events queued by the two calls above before the camera moves again.
    QCoreApplication::processEvents();
}

double WalkJourneyHarness::metresToStop(ContributeScreen *screen) const
{
    const ContributeController &c = *screen->controller();
    // With the last anchor at 12 m, 3 m walked since and the stop at 20 m, this gives 20 - (12 +
    // 3) = 5; past the stop it turns negative. There must be at least one anchor.
    return c.nextCheckpointS() - (c.anchors().back().s + c.distanceSinceAnchor());
}

bool WalkJourneyHarness::readsPlates(ContributeScreen *screen) const
{
    return screen->controller()->ar().ocrEnabled();
}

void WalkJourneyHarness::resetServer()
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    // Clears the walk records alone; friends, invites and lunches in the same state stay.
    state.contribute.reset();
}

QStringList WalkJourneyHarness::blockedReports() const
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    QStringList reports;
    // A missing key reads as an empty string, so a report without a note ends in ": ".
    for (const QJsonObject &report : std::as_const(state.contribute.blocked))
        reports << report.value(QStringLiteral("reason")).toString() + QStringLiteral(": ")
                + report.value(QStringLiteral("note")).toString();
    return reports;
}

QStringList WalkJourneyHarness::finishStatuses() const
{
    dev::DevState &state = m_env.server().server().state();
    QMutexLocker lock(&state.mutex);
    QStringList statuses;
    for (const dev::DevContributeSession &session : std::as_const(state.contribute.sessions)) {
        for (const QJsonObject &finish : session.finishes)
            statuses << finish.value(QStringLiteral("status")).toString();
    }
    // Sorting makes the result independent of session order; repeated statuses are kept.
    statuses.sort();
    return statuses;
}

} // namespace qvn::testing
