// SPDX-License-Identifier: MIT
// Qt Quick tests of the beacon hunt screens on a whole app against the in-process dev server,
// the location side replayed and time on the manual clock. `huntHarness` hands the page an
// opener's environment (the app's server interface and a position the test sets), scripts
// the location permission and lets the scanner hear a beacon.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "hunt/beaconhuntscreen.h"
#include "platform/beacons/rangedbeacon.h"
#include "platform/replay/sensorreplay.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/location/locationstack.h"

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

private:
    qvn::testing::ScreenTestEnv &m_env;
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
