// SPDX-License-Identifier: MIT
// Qt Quick tests of the beacon hunt screens on a whole app against the in-process dev server,
// the location side replayed and time on the manual clock. `huntHarness` hands the page an
// opener's environment (the app's server interface and a position the test sets) and scripts
// the location permission.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "hunt/beaconhuntscreen.h"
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
