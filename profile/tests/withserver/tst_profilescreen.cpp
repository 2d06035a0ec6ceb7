// SPDX-License-Identifier: MIT
// The profile sheet's logic against the dev server over loopback, with a scripted location side.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "profile/editprofilemodel.h"
#include "profile/profilescreen.h"
#include "profile/routesettingsmodel.h"
#include "sharing/service/vismoservice.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "venue/location/locationservice.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;
using qvn::testing::FakeLocationManager;
using qvn::testing::FakePositionSource;

namespace {

/// The sharing switch as the app model reaches it; it stores the choice as the service does.
class StoringSharing final : public SharingControl
{
public:
    // Keeps a reference, so the settings must outlive it; the fixture declares them first for that
    // reason.
    explicit StoringSharing(AppSettings &settings)
        : m_settings(settings)
    {
    }
    void start(AppModel &) override { }
    void stop() override { }
    void campusEntered() override { }
    void setSharingEnabled(bool on) override
    {
        // Noted before it is stored and without comparing it with the old value, so a repeated
        // "off" shows up as a call of its own.
        calls << on;
        // Uses the real service's key, so that code reading the setting sees the choice although
        // no service runs.
        m_settings.setValue(QString::fromLatin1(VismoService::kEnabledKey), on);
    }
    QList<bool> calls;

private:
    AppSettings &m_settings;
};

struct NoLocation final : LocationControl
{
    // The app model needs a location side to start and stop, but these tests do not depend on
    // that. The screen gets the fixture's real LocationService separately.
    void startUpdates() override { }
    void stopUpdates() override { }
};

QCoro::Task<std::optional<QString>> noRelayToken()
{
    // No token, and an empty address in the hooks below, leave the realtime client with nothing to
    // connect to.
    co_return std::nullopt;
}

/// A signed-in app model on a private dev server, a location service on scripted layers, and
/// the profile screen made on them.
struct Fixture
{
    // The order of the members is their lifetime. Each object is built on ones declared above it
    // and keeps references or pointers to them, and destruction runs backwards, so the screen goes
    // first and the server last. A new member belongs below whatever it uses.
    dev::DevServerThread server;
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    std::shared_ptr<StoringSharing> sharing;
    std::unique_ptr<AppModel> app;
    FakeLocationManager manager;
    FakePositionSource provider;
    std::unique_ptr<LocationService> location;
    int permissionRequests = 0;
    std::unique_ptr<ProfileScreen> screen;

    explicit Fixture(AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse)
    {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        // Gives logging out something to undo; its test checks that this is false afterwards.
        settings->setOnboarded(true);
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config, clock);
        // Set before the app model is made, so that it starts out signed in as Ada.
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [this] { return api->token().has_value(); };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(hooks);
        sharing = std::make_shared<StoringSharing>(*settings);
        AppServices services;
        services.sharing = sharing;
        services.location = std::make_shared<NoLocation>();
        services.clock = &clock;
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, services);

        // Comes before the service is built, so that it finds the tested permission from its first
        // look and not a later change.
        manager.status = status;
        LocationService::Services ls;
        ls.provider = &provider;
        ls.manager = &manager;
        ls.clock = &clock;
        ls.settings = settings.get();
        location = std::make_unique<LocationService>(ls, LocationService::Config {});

        ProfileScreen::Services s;
        s.app = app.get();
        s.location = location.get();
        s.feedback = &feedback;
        s.clock = &clock;
        // Counts the requests in place of showing a system prompt.
        s.requestNotificationPermission = [this] { ++permissionRequests; };
        // The screen's constructor takes no arguments and finds its services through install().
        // The pointer leads to a local, so it is cleared again before this constructor returns and
        // would otherwise dangle.
        ProfileScreen::install(&s);
        screen = std::make_unique<ProfileScreen>();
        ProfileScreen::install(nullptr);
    }

    QString serverRouteVertical()
    {
        auto &state = server.server().state();
        // The server thread works on the same state, so the lock covers the whole read.
        QMutexLocker lock(&state.mutex);
        return state.users[QStringLiteral("u-ada")]
            .profile.value(QStringLiteral("route_vertical"))
            .toString();
    }
};

} // namespace

// Each test makes its own server, app and screen, acts on the screen or one of its parts, and
// checks three places: the app model, the stored settings and the server's state. Changes to
// settings show at once, while anything that goes over the network needs QTRY_ or processUntil().
// When a test has to look at a request or act in the middle of it, it holds the answer before the
// action and releases it afterwards.
class TestProfileScreen : public QObject
{
    Q_OBJECT

private slots:
    void eachShowingLoadsTheProfileOnce()
    {
        Fixture f;
        QCOMPARE(f.screen->title(), QStringLiteral("You"));
        f.screen->setShowing(true);
        QTRY_COMPARE(f.screen->usernameLine(), QStringLiteral("@ada"));
        QCOMPARE(f.server.requests(QStringLiteral("/api/me")), 1);
        // Hiding asks for nothing. The next showing asks again, so the count goes from 1 to 2 and
        // changes made elsewhere appear when the sheet is reopened.
        f.screen->setShowing(false);
        f.screen->setShowing(true);
        QTRY_COMPARE(f.server.requests(QStringLiteral("/api/me")), 2);
    }

    // Name, switch and avatar go out in one update; the answer becomes the app's profile.
    void editSavesNameSwitchAndPreset()
    {
        Fixture f;
        // The editor copies the app's profile in load(), so the profile has to be there first.
        waitForTask(f.app->refreshMe());
        EditProfileModel &edit = *f.screen->editor();
        edit.load();
        QVERIFY(edit.loaded());
        QCOMPARE(edit.editor()->mode(), QStringLiteral("preset")); // ada's seed
        // The spaces around the name are cut off before it is sent: the server and the app both
        // end up with "Jo".
        edit.setDisplayName(QStringLiteral("  Jo  "));
        edit.setDiscoverable(false);
        edit.editor()->setPresetId(QStringLiteral("jo"));
        QSignalSpy saved(&edit, &EditProfileModel::saved);
        edit.save();
        // Busy from the moment save() returns, before any answer.
        QVERIFY(edit.busy());
        QVERIFY(processUntil([&] { return !edit.busy(); }));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(f.feedback.log(), QStringList { "notify success" });
        {
            auto &state = f.server.server().state();
            // Taken after the save has ended and given back at the end of the block, so the server
            // is not blocked by the checks.
            QMutexLocker lock(&state.mutex);
            const QJsonObject profile = state.users[QStringLiteral("u-ada")].profile;
            QCOMPARE(state.users[QStringLiteral("u-ada")].displayName, QStringLiteral("Jo"));
            QCOMPARE(state.users[QStringLiteral("u-ada")].discoverable, false);
            const QJsonObject avatar = profile.value(QStringLiteral("avatar")).toObject();
            QCOMPARE(avatar.value(QStringLiteral("kind")).toString(), QStringLiteral("preset"));
            QCOMPARE(avatar.value(QStringLiteral("preset_id")).toString(), QStringLiteral("jo"));
        }
        // No refresh was asked for: the new name and preset come from the answer to the save.
        QCOMPARE(f.app->me()->displayName, std::optional(QStringLiteral("Jo")));
        QCOMPARE(f.app->me()->avatar->presetId, std::optional(QStringLiteral("jo")));
    }

    // The sheet may close (and its screen go) while a photo uploads: the save still ends and
    // the app's profile gets the new photo.
    void saveOutlivesTheSheet()
    {
        Fixture f;
        waitForTask(f.app->refreshMe());
        EditProfileModel &edit = *f.screen->editor();
        edit.load();
        AvatarEditorState &avatar = *edit.editor();
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        // Hands back a finished image for any source, so no file has to exist for "picked.jpg".
        avatar.setPhotoReader([photo](const QString &) { return QtFuture::makeReadyFuture(photo); });
        avatar.setPhotoSource(QStringLiteral("picked.jpg"));
        // The reader's result is ready at once but may be taken up from the event loop, and a save
        // before that would have no photo to send.
        QVERIFY(processUntil([&] { return avatar.hasPhotoImage(); }));
        // Holds the upload alone, which keeps the save half done while the screen goes.
        f.server.holdAnswers(QStringLiteral("/api/me/photo"));
        edit.save();
        QVERIFY(processUntil([&] { return f.server.heldAnswers().size() == 1; }));
        // Destroys the editor along with the screen. `edit` and `avatar` refer to nothing from
        // here on, so the rest waits on the app and the feedback.
        f.screen.reset();
        // Holding ends before the release, so that a later request of the same save is not caught
        // as well.
        f.server.stopHolding();
        QVERIFY(f.server.releaseAnswer(f.server.heldAnswers().first().id));
        QVERIFY(processUntil([&] { return f.app->me()->photoUrl.has_value(); }));
        QVERIFY(f.app->me()->photoUrl->startsWith(QLatin1String("/api/users/u-ada/photo/")));
        // Waited for separately, since the feedback may come after the profile has its photo.
        QVERIFY(processUntil([&] { return f.feedback.log() == QStringList { "notify success" }; }));
    }

    // The account gets the choice alone; step-free only stores.
    void stairsOrLiftsIsSavedStepFreeIsNot()
    {
        Fixture f;
        // Held before either change, so every request they cause is caught and can be counted and
        // read.
        f.server.holdAnswers(QStringLiteral("/api/me"));
        // Comes first on purpose: a request for it would be held too, and the count below would be
        // 2.
        f.screen->routes()->setStepFree(true);
        f.screen->routes()->setRouteVertical(QStringLiteral("stairs"));
        // Stored on the phone at once, while the account's answer is still held.
        QCOMPARE(f.settings->routeVertical(), RouteVertical::stairs);
        QTRY_VERIFY(!f.server.heldAnswers().isEmpty());
        const QList<dev::DevHeldAnswer> held = f.server.heldAnswers();
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().method, QByteArray("PATCH"));
        // Compares the whole body, so an extra field, step-free for one, would fail the test.
        QCOMPARE(QJsonDocument::fromJson(held.first().requestBody).object(),
            QJsonObject({ { QStringLiteral("route_vertical"), QStringLiteral("stairs") } }));
        QVERIFY(f.settings->stepFree());
        f.server.stopHolding();
        f.server.releaseAnswer(held.first().id);
        // The server's handler may run after the release returns, so its state is polled.
        QTRY_COMPARE(f.serverRouteVertical(), QStringLiteral("stairs"));
    }

    void notifications_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("asks");
        // Permission is asked for when the switch goes on. Turning it off needs none and leaves
        // the count at 0.
        QTest::newRow("on asks") << false << true << 1;
        QTest::newRow("off only stores") << true << false << 0;
    }

    void notifications()
    {
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFETCH(int, asks);
        Fixture f;
        // Goes to the settings directly and not through the routes model, so preparing the test
        // does not count as a request.
        f.settings->setNotificationsEnabled(before);
        f.screen->routes()->setNotificationsEnabled(after);
        QCOMPARE(f.settings->notificationsEnabled(), after);
        QCOMPARE(f.permissionRequests, asks);
    }

    // The two rows exclude each other. With sharing off neither shows; with sharing on, full
    // permission gives the information line and anything less gives the question, a denial
    // included.
    void privacyRows_data()
    {
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<AuthorizationStatus>("status");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("info");
        const auto always = AuthorizationStatus::AuthorizedAlways;
        const auto whenInUse = AuthorizationStatus::AuthorizedWhenInUse;
        QTest::newRow("off") << false << always << false << QString();
        QTest::newRow("on, always") << true << always << false << "Background sharing on campus is on";
        QTest::newRow("on, when in use") << true << whenInUse << true << QString();
        QTest::newRow("on, denied") << true << AuthorizationStatus::Denied << true << QString();
    }

    void privacyRows()
    {
        QFETCH(bool, sharing);
        QFETCH(AuthorizationStatus, status);
        QFETCH(bool, asks);
        QFETCH(QString, info);
        Fixture f(status);
        // Goes through the app model to StoringSharing, whose stored value the screen then answers
        // from.
        f.screen->setSharingEnabled(sharing);
        QCOMPARE(f.screen->sharingEnabled(), sharing);
        QCOMPARE(f.screen->asksForBackground(), asks);
        QCOMPARE(f.screen->backgroundInfo(), info);
    }

    // An undecided permission is asked for in two steps, "when in use" before "always". Once it
    // has been decided, even as a denial, the second request alone is made.
    void backgroundRequestOrder_data()
    {
        QTest::addColumn<AuthorizationStatus>("status");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("not determined")
            << AuthorizationStatus::NotDetermined << QStringList({ "whenInUse", "always" });
        QTest::newRow("when in use") << AuthorizationStatus::AuthorizedWhenInUse << QStringList({ "always" });
        QTest::newRow("denied") << AuthorizationStatus::Denied << QStringList({ "always" });
    }

    void backgroundRequestOrder()
    {
        QFETCH(AuthorizationStatus, status);
        QFETCH(QStringList, requests);
        Fixture f(status);
        // Drops whatever was requested while the fixture was built, so the list holds this call's
        // requests in order.
        f.manager.requests.clear();
        f.screen->requestBackgroundSharing();
        QCOMPARE(f.manager.requests, requests);
    }

    // Vanish runs the switch's handling even when sharing is off already, and the sheet stays.
    void vanishTurnsSharingOffEveryTime()
    {
        Fixture f;
        f.app->setShowProfile(true);
        f.screen->vanish();
        // Sharing was never turned on in this fixture, yet the call is made. Skipping it because
        // the setting is already off would leave the list empty.
        QCOMPARE(f.sharing->calls, QList<bool>({ false }));
        QCOMPARE(f.feedback.log(), QStringList({ "notify success" }));
        QVERIFY(f.app->showProfile());
    }

    void chooseWhoSeesMe_data()
    {
        QTest::addColumn<AppTab>("from");
        QTest::newRow("from navigate") << AppTab::navigate;
        QTest::newRow("from socials") << AppTab::socials;
    }

    void chooseWhoSeesMe()
    {
        QFETCH(AppTab, from);
        Fixture f;
        f.app->setSelectedTab(from);
        f.app->setShowProfile(true);
        // Both spies start after the tab has been set up, so they count what chooseWhoSeesMe()
        // does.
        QSignalSpy tab(f.app.get(), &AppModel::selectedTabChanged);
        QSignalSpy dismissed(f.screen.get(), &ProfileScreen::dismissRequested);
        f.screen->chooseWhoSeesMe();
        QCOMPARE(f.app->selectedTab(), AppTab::socials);
        // From navigate the tab has to change, so the spy is not empty; from socials it is already
        // right and no signal may come. The sheet closes in both cases.
        QCOMPARE(tab.isEmpty(), from == AppTab::socials);
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!f.app->showProfile());
    }

    void logOutClosesTheSheetFirst()
    {
        Fixture f;
        f.app->setShowProfile(true);
        bool signedInWhenDismissed = false;
        // Reads the token at the moment of the signal. It starts as false, so the test also fails
        // if no dismissal comes; true means that the sheet was told to close while the session
        // still existed, before the token was cleared.
        connect(f.screen.get(), &ProfileScreen::dismissRequested, this,
            [&f, &signedInWhenDismissed] { signedInWhenDismissed = f.api->token().has_value(); });
        f.screen->logOut();
        QVERIFY(signedInWhenDismissed);
        QVERIFY(!f.app->showProfile());
        QVERIFY(!f.api->token());
        QVERIFY(!f.app->isOnboarded());
    }

    void logOutMessage_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QString>("message");
        QTest::newRow("portal") << true
                                << "You can sign in again with your QHV account at any time; your friends "
                                   "and groups stay.";
        QTest::newRow("password")
            << false
            << "Your username is tied to this phone. Logging out means you start with a "
               "new account.";
    }

    void logOutMessage()
    {
        QFETCH(bool, portal);
        QFETCH(QString, message);
        Fixture f;
        // The sign-in method stored in the settings picks the text, which is read afresh on each
        // call, so it can be set after the screen exists.
        f.settings->setSsoActive(portal);
        QCOMPARE(f.screen->logOutMessage(), message);
    }

    void positionSnapshotCopiesTheBeaconEstimate()
    {
        Fixture f;
        // Without an estimate the answer is a null value and not a map of zeros, which would pass
        // for a real position.
        QVERIFY(f.screen->positionSnapshot().isNull());
        PositionEstimate estimate;
        estimate.levelId = QStringLiteral("AB.2");
        estimate.x = 3.5;
        estimate.y = -2;
        estimate.lon = 7.44;
        estimate.lat = 46.95;
        estimate.spreadM = 4.25;
        // Set so that it could show up, but not expected below: the whole maps are compared, so a
        // seventh key would fail the test.
        estimate.levelProbability = 0.9;
        // Set after the screen was made, so the snapshot has to ask for the estimate when it is
        // called.
        f.provider.est = estimate;
        const QVariantMap snapshot = f.screen->positionSnapshot().toMap();
        QCOMPARE(snapshot,
            QVariantMap({ { "levelId", "AB.2" }, { "x", 3.5 }, { "y", -2.0 }, { "lon", 7.44 },
                { "lat", 46.95 }, { "spreadM", 4.25 } }));
    }
};

QTEST_GUILESS_MAIN(TestProfileScreen)
#include "tst_profilescreen.moc"
