// SPDX-License-Identifier: MIT
// Qt Quick tests of the navigate screen on a whole app against the in-process dev server: the
// sample campus, the demo user, the location stack on a replayed walk, scripted speech,
// recorded feedback and the manual clock the screen's waits run on.
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotolookup.h"
#include "navigate/roomphotostore.h"
#include "navigate/tests/screen/navigatetestservices.h"
#include "platform/appstate/manualapplicationstate.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/serverfault.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

namespace {

/// The app's foreground state as the tests switch it (QML: `appState`).
class TestAppState : public QObject
{
    Q_OBJECT

public:
    qvn::ManualApplicationState state;
    Q_INVOKABLE void background() { state.enterBackground(); }
    Q_INVOKABLE void foreground() { state.enterForeground(); }
};

/// The sample campus and the app's social side as the tests read them (QML: `campus`).
class TestCampus : public QObject
{
    Q_OBJECT

public:
    qvn::AppModel *app = nullptr;
    qvn::dev::DevServerThread *server = nullptr;

    /// The dev server answers with the sample campus's canteens and dishes from now on.
    Q_INVOKABLE bool useCampusMenu()
    {
        return server && server->server().state().lunch.useMenuFrom(qvn::testing::ScreenTestEnv::campusDir());
    }

    /// Today's canteens as the dev server serves them, in file order (id, name, building,
    /// level, photo).
    Q_INVOKABLE QVariantList canteens() const
    {
        QFile file(qvn::testing::ScreenTestEnv::campusDir() + QStringLiteral("/food/canteens.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("canteens"))
            .toArray()
            .toVariantList();
    }
    /// Loads the signed-in user's friends and groups into the app model.
    Q_INVOKABLE void loadFriends()
    {
        if (app)
            qvn::detach(app->refreshSocial(), "test friends");
    }
    Q_INVOKABLE int friendCount() const { return app ? int(app->friends().size()) : 0; }
};

/// The location side as the tests start it (QML: `location`); the program starts it at launch.
class TestLocation : public QObject
{
    Q_OBJECT

public:
    qvn::LocationService *service = nullptr;
    Q_INVOKABLE void start()
    {
        if (service)
            service->start();
    }
};

/// The route side of the app as the tests set it (QML: `routeServer`): the routing mode, the
/// saved route settings and one-off faults of the dev server.
class TestRouteServer : public QObject
{
    Q_OBJECT

public:
    qvn::testing::ScreenTestEnv *env = nullptr;

    /// Routes from the server (true) or planned on the phone (false).
    Q_INVOKABLE void setServerRouting(bool on)
    {
        env->app().settings().setRoutingMode(
            on ? qvn::AppSettings::RoutingMode::server : qvn::AppSettings::RoutingMode::onDevice);
    }
    Q_INVOKABLE void setStepFree(bool on) { env->app().settings().setStepFree(on); }
    Q_INVOKABLE bool stepFree() const { return env->app().settings().stepFree(); }
    Q_INVOKABLE void setRouteVertical(const QString &text)
    {
        env->app().settings().setRouteVerticalText(text);
    }
    Q_INVOKABLE QString routeVertical() const { return env->app().settings().routeVerticalText(); }
    /// The stairs-or-lift choice the server keeps in a user's profile (the demo user is the only
    /// one the tests change); empty when none.
    Q_INVOKABLE QString serverRouteVertical() const
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        for (const auto &user : std::as_const(state.users)) {
            const QString value = user.profile.value(QStringLiteral("route_vertical")).toString();
            if (!value.isEmpty())
                return value;
        }
        return {};
    }
    Q_INVOKABLE void clearServerRouteVertical()
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        for (auto &user : state.users)
            user.profile.remove(QStringLiteral("route_vertical"));
    }
    /// The next `count` requests under `pathPrefix` get `status` and `body`; status 0 clears.
    Q_INVOKABLE void fault(int status, const QString &body, int count, const QString &pathPrefix)
    {
        qvn::testing::setServerFault(env->server(), status, body.toUtf8(), count, pathPrefix);
    }
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "navigate_screen", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            static TestAppState appState;
            engine.rootContext()->setContextProperty(QStringLiteral("appState"), &appState);
            static TestLocation location;
            location.service = env.location().service().get();
            engine.rootContext()->setContextProperty(QStringLiteral("location"), &location);
            static TestRouteServer routeServer;
            routeServer.env = &env;
            engine.rootContext()->setContextProperty(QStringLiteral("routeServer"), &routeServer);
            qvn::KitFeedback::install(&env.feedback());
            // Held for the engine's life: the screens it makes read them from it.
            static qvn::NavigateScreen::Services services;
            services = qvn::testing::navigateTestServices(env, &engine);
            static qvn::testing::ManualFriendFixes friends(env.clock());
            engine.rootContext()->setContextProperty(QStringLiteral("friendFixes"), &friends);
            services.friends = &friends;
            static TestCampus campusHelper;
            campusHelper.app = &env.app();
            campusHelper.server = &env.server();
            engine.rootContext()->setContextProperty(QStringLiteral("campus"), &campusHelper);
            services.applicationState = &appState.state;
            qvn::QmlServices::put(engine, &services);
        });
}

#include "quickmain.moc"
