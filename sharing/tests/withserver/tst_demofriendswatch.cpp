// SPDX-License-Identifier: MIT
// The demo friends follow the signed-in user's friends as the app model loads them from the dev
// server, walking the sample campus's generated walks.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/demofriendlocations.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Runs one scenario from an empty friend list to sign-out against a private dev server, with the
// keychain, clock and feedback replaced by test doubles. The demo source watches the app model:
// loading the social data gives it two friends to place, advancing the clock moves them, and
// signing out clears them. The watch starts before the friends are loaded, so the test covers the
// reaction to a change and not just a first reading.
QCoro::Task<std::optional<QString>> noRelayToken()
{
    co_return std::nullopt;
}

} // namespace

class TstDemoFriendsWatch : public QObject
{
    Q_OBJECT

private slots:
    void followsTheSignedInUsersFriends()
    {
        // Declared first and so destroyed last, after the API client and app model that use its
        // address.
        dev::DevServerThread server;
        QTemporaryDir dir;
        // Installed before the settings, client and app model are made, which keeps the test out
        // of the real keychain.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.setOnboarded(true);
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [&api] { return api.token().has_value(); };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        RealtimeClient realtime(hooks);
        RecordingFeedback feedback;
        ManualClock clock(2.0e9);
        const QString campus = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
        auto demo = std::make_shared<DemoFriendLocations>(clock, campus);
        // Checks that the campus data was found before anything depends on it; three walks are
        // enough to give two friends different ones.
        QCOMPARE(demo->walkCount(), 3);
        AppServices services;
        services.friendLocations = demo;
        AppModel app(api, settings, realtime, feedback, services);
        demo->watch(app);
        // Watching alone places nobody, because the friends have not been loaded yet.
        QVERIFY(demo->friendLocations().isEmpty());

        waitForTask(app.refreshSocial());
        QCOMPARE(app.friends().size(), 2);
        const QString first = app.friends()[0].id;
        const QString second = app.friends()[1].id;
        QCOMPARE(demo->friendLocations().keys().size(), 2);
        // Each starts its own walk in a room of a building of the sample campus.
        QVERIFY(demo->friendLocations()[first].building);
        QVERIFY(demo->friendLocations()[second].building);
        QVERIFY(demo->friendLocations()[first].building != demo->friendLocations()[second].building);
        const double startLat = demo->friendLocations()[first].lat;
        clock.advance(60);
        QVERIFY(demo->friendLocations()[first].lat != startLat); // a minute later they have moved

        // Created after the friends were loaded and moved, so it counts only what signing out
        // causes: one signal for the whole list, not one for each of the two friends.
        QSignalSpy changed(demo.get(), &FriendLocationSource::changed);
        app.signOut(false);
        QVERIFY(demo->friendLocations().isEmpty());
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDemoFriendsWatch)
#include "tst_demofriendswatch.moc"
