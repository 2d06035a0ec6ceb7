// SPDX-License-Identifier: MIT
// Qt Quick tests of the navigate screen on a whole app against the in-process dev server: the
// sample campus, the demo user, the location stack on a replayed walk, scripted speech,
// recorded feedback and the manual clock the screen's waits run on.
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotolookup.h"
#include "navigate/roomphotostore.h"
#include "platform/appstate/manualapplicationstate.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QDateTime>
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

/// Friends' shared fixes as the tests set them (QML: `friendFixes`), dated on the manual clock.
class TestFriendFixes : public qvn::FriendLocationSource
{
    Q_OBJECT

public:
    qvn::ManualClock *clock = nullptr;
    QHash<QString, qvn::FriendLocation> fixes;

    QHash<QString, qvn::FriendLocation> friendLocations() const override { return fixes; }
    QHash<QString, qvn::FriendLocation> friendDisplay() const override { return fixes; }

    /// A fix taken `ageSeconds` ago near the campus centre.
    Q_INVOKABLE void share(const QString &userId, double ageSeconds)
    {
        qvn::FriendLocation fix;
        fix.userId = userId;
        fix.lon = 8.5476;
        fix.lat = 47.3763;
        fix.timestamp = QDateTime::fromMSecsSinceEpoch(qint64((clock->now() - ageSeconds) * 1000), Qt::UTC);
        fixes.insert(userId, fix);
        emit changed();
    }
    Q_INVOKABLE void clear()
    {
        fixes.clear();
        emit changed();
    }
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
            qvn::KitFeedback::install(&env.feedback());
            qvn::NavigateScreen::Services services;
            services.app = &env.app();
            services.location = env.location().service().get();
            services.feedback = &env.feedback();
            services.clock = &env.clock();
            static TestFriendFixes friends;
            friends.clock = &env.clock();
            engine.rootContext()->setContextProperty(QStringLiteral("friendFixes"), &friends);
            services.friends = &friends;
            services.speech = &env.speech();
            services.applicationState = &appState.state;
            const QString campus = qvn::testing::ScreenTestEnv::campusDir();
            // The sample campus's own configuration: its first building, centre and example room.
            const qvn::AppConfig config = qvn::AppConfig::make(
                {}, qvn::AppConfig::readConfigKeys(campus + QStringLiteral("/app-config.ini"), {}));
            services.defaultBuildingCode = config.defaultBuildingCode;
            services.defaultBuildingPoint = config.defaultBuildingPoint;
            services.campusCentre = config.campusCentre;
            services.sampleRoomCode = config.sampleRoomCode;
            static QTemporaryDir cacheDir;
            const QString cache = cacheDir.path();
            services.venue = [&env, campus, cache] {
                auto store = std::make_unique<qvn::VenueStore>(env.api(), env.settings());
                store->setCacheDirectory(cache);
                store->setFootprintsFile(campus + QStringLiteral("/venue/qhv-footprints.json"));
                return store;
            };
            // Room photos come from the dev server's room-information stub.
            QUrl roomInfo = env.server().baseURL();
            roomInfo.setPath(QStringLiteral("/roominfo"));
            static qvn::RoomPhotoStore photos(roomInfo, env.clock());
            qvn::RoomPhotoLookup::useStore(&photos);
            qvn::NavigateScreen::install(&services);
        });
}

#include "quickmain.moc"
