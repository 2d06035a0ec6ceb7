// SPDX-License-Identifier: MIT
// Qt Quick tests of the beacon hunt screens on a whole app against the in-process dev server,
// the location side replayed and time on the manual clock. `huntHarness` hands the page an
// opener's environment (the app's server interface and a position the test sets), scripts
// the location permission and lets the scanner hear a beacon. Its camera is a desktop's (no
// world tracking) unless a test asks for the synthetic one in the hunt scene (two doors 4 m
// apart, then the corridor's end wall 2 m ahead); `film` runs that camera on the clock.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconplacescreen.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/beacons/rangedbeacon.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_HuntPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

class HuntHarness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *entry READ entry CONSTANT)

public:
    HuntHarness(qvn::testing::ScreenTestEnv &env, QQmlEngine &engine)
        : QObject(&engine)
        , m_env(env)
    {
        services.locationManagers = env.location().locationManagerFactory();
        services.motionSensors = env.location().motionSensorsFactory();
        services.clock = &env.clock();
        services.feedback = &env.feedback();
        services.defaultBuildingCode = QStringLiteral("HG");
        services.venueStore = [&env] { return std::make_unique<qvn::VenueStore>(env.api(), env.settings()); };
        services.makeArSession = [this, &env]() -> std::unique_ptr<qvn::ArSession> {
            if (!m_camera)
                return std::make_unique<qvn::UnsupportedArSession>();
            return std::make_unique<qvn::SyntheticArSession>(
                env.clock(), qvn::SyntheticArScene::huntPlacement());
        };
        qvn::QmlServices::put(engine, &services);
        m_entry.setEnvironment(
            { std::make_shared<qvn::APIClientContributeAPI>(env.api()), [this] { return m_position; } });
    }

    QObject *entry() { return &m_entry; }

    /// The position the opener's source gives from now on.
    Q_INVOKABLE void setPosition(const QString &level, double lat, double lon, double spreadM)
    {
        m_position = qvn::PositionSnapshot { level, 0, 0, lon, lat, spreadM };
    }
    Q_INVOKABLE void clearPosition() { m_position.reset(); }
    /// "denied" or "whenInUse", told to every replayed manager.
    Q_INVOKABLE void setAuthorization(const QString &status)
    {
        m_env.location().replay()->setAuthorization(status == u"denied"
                ? qvn::AuthorizationStatus::Denied
                : qvn::AuthorizationStatus::AuthorizedWhenInUse);
    }

    /// One ranging callback now in which the beacon `key` ("major:minor") is heard at `rssi`:
    /// the hunt's scanner closes a window on it.
    Q_INVOKABLE void hear(const QString &key, int rssi)
    {
        const QStringList parts = key.split(u':');
        m_env.location().replay()->injectRanging({ m_env.clock().now(),
            { qvn::RangedBeacon { parts.value(0).toInt(), parts.value(1).toInt(), rssi, 2.0,
                qvn::RangedBeacon::Proximity::Near } } });
    }

    /// The synthetic camera for the screens made from now on (false: a desktop's).
    Q_INVOKABLE void setCamera(bool on) { m_camera = on; }
    /// Runs the clock `seconds` in frame-sized slices, the camera placement `place`'s camera
    /// queues keeping up. Only queued calls are delivered between slices: the window draws
    /// (and the camera view takes its picture) when the test next waits, not once per slice.
    Q_INVOKABLE void film(QObject *place, double seconds)
    {
        auto *screen = qobject_cast<qvn::BeaconPlaceScreen *>(place);
        for (double left = seconds; left > 1e-9; left -= 0.05) {
            // The clocks alone: a full event loop here would draw the window at every slice.
            const double slice = std::min(0.05, left);
            m_env.clock().advance(slice);
            if (qvn::ReplayClock *replay = m_env.location().replayClock())
                replay->advance(slice);
            if (auto *session = screen ? dynamic_cast<qvn::SyntheticArSession *>(screen->session()) : nullptr)
                session->drain();
            if (screen && screen->model())
                screen->model()->tracker().drainQueue();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
    /// The camera read the door plate `room` (as the plate reader hands it on).
    Q_INVOKABLE void readPlate(QObject *place, const QString &room)
    {
        auto *screen = qobject_cast<qvn::BeaconPlaceScreen *>(place);
        if (!screen || !screen->model())
            return;
        qvn::PlateOCR::Reading reading;
        reading.room = room;
        reading.confidence = 0.9;
        screen->model()->handlePlate(reading, m_env.clock().now());
    }
    /// What the hunt's controller holds for the camera placement: "pose" while it has a pose
    /// source, "peak" while a placement peak is known.
    Q_INVOKABLE QStringList placeState(QObject *huntScreen) const
    {
        auto *hunt = qobject_cast<qvn::BeaconHuntScreen *>(huntScreen);
        QStringList state;
        if (hunt && hunt->controller() && hunt->controller()->hasArPose())
            state.append(QStringLiteral("pose"));
        if (hunt && hunt->controller() && hunt->controller()->placePeakRssi())
            state.append(QStringLiteral("peak"));
        return state;
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
    bool m_camera = false;
    qvn::ContributeEnvironmentHolder m_entry;
    std::optional<qvn::PositionSnapshot> m_position;
    qvn::BeaconHuntScreen::Services services;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "hunt_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            engine.rootContext()->setContextProperty(
                QStringLiteral("huntHarness"), new HuntHarness(env, engine));
        });
}

#include "quickmain.moc"
