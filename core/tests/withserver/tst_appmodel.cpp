// SPDX-License-Identifier: MIT
// The app model against the dev server over loopback.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/friendlocationsource.h"
#include "core/notificationcenter.h"
#include "core/pendinginvite.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/jsoncodec.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

/// Every service call lands in one shared log, so the order across services is visible.
struct CallLog
{
    // Entries are in call order, written as service.method, some with their arguments. Tests
    // compare the whole list, so an extra call fails them as surely as a missing one.
    QStringList calls;
};

// Like the other logging services below, it keeps only a reference, so the log must outlive every
// holder of the service.
class LoggedLocation final : public LocationControl
{
public:
    explicit LoggedLocation(CallLog &log)
        : m_log(log)
    {
    }
    void startUpdates() override { m_log.calls << QStringLiteral("location.start"); }
    void stopUpdates() override { m_log.calls << QStringLiteral("location.stop"); }

private:
    CallLog &m_log;
};

class LoggedSharing final : public SharingControl
{
public:
    explicit LoggedSharing(CallLog &log)
        : m_log(log)
    {
    }
    void start(AppModel &) override { m_log.calls << QStringLiteral("vismo.start"); }
    void stop() override { m_log.calls << QStringLiteral("vismo.stop"); }
    void campusEntered() override { m_log.calls << QStringLiteral("vismo.campusEntered"); }
    // Only the call is recorded, not the value passed.
    void setSharingEnabled(bool) override { m_log.calls << QStringLiteral("vismo.setSharingEnabled"); }

private:
    CallLog &m_log;
};

class LoggedPresence final : public PresenceControl
{
public:
    explicit LoggedPresence(CallLog &log)
        : m_log(log)
    {
    }
    void setOwner(const std::optional<QString> &id) override
    {
        // A missing owner is written as "none", so a sign-out reads presence.setOwner(none) and a
        // sign-in reads presence.setOwner(u-ada).
        m_log.calls << QStringLiteral("presence.setOwner(%1)").arg(id.value_or(QStringLiteral("none")));
    }
    void start(AppModel &) override { m_log.calls << QStringLiteral("presence.start"); }
    void cancelSampling() override { m_log.calls << QStringLiteral("presence.cancel"); }
    void save() override { m_log.calls << QStringLiteral("presence.save"); }
    // Left out of the log, so the exact list comparisons do not depend on when or how often
    // friends are recorded.
    void recordFriend(const QString &, const std::optional<QString> &, double) override { }

private:
    CallLog &m_log;
};

class LoggedMotion final : public MotionUploadControl
{
public:
    explicit LoggedMotion(CallLog &log)
        : m_log(log)
    {
    }
    void resumePendingUploads() override { m_log.calls << QStringLiteral("motion.resume"); }

private:
    CallLog &m_log;
};

class LoggedPortal final : public PortalControl
{
public:
    explicit LoggedPortal(CallLog &log)
        : m_log(log)
    {
    }
    // Finishes without suspending and sends nothing through the client, so it adds no traffic to
    // the request counts.
    QCoro::Task<void> refreshDirectRouteReachability(APIClient &) override
    {
        m_log.calls << QStringLiteral("portal.refresh");
        co_return;
    }
    void resetDirectRouteReachability() override { m_log.calls << QStringLiteral("portal.reset"); }
    void clearCookies(const QString &host, bool web) override
    {
        // The bool is formatted as a number: false gives 0 and true gives 1.
        m_log.calls << QStringLiteral("portal.clearCookies(%1,%2)").arg(host).arg(web);
    }

private:
    CallLog &m_log;
};

class LoggedPhotos final : public PhotoStoreControl
{
public:
    explicit LoggedPhotos(CallLog &log)
        : m_log(log)
    {
    }
    void reset() override { m_log.calls << QStringLiteral("photos.reset"); }

private:
    CallLog &m_log;
};

// Answers at once that there is no token, so the realtime client is never given one to connect
// with.
QCoro::Task<std::optional<QString>> noRelayToken()
{
    co_return std::nullopt;
}

// A free function, not a capturing lambda: the coroutine frame must not point into a
// closure object that dies at the end of the statement that started it.
QCoro::Task<void> awaitThenFlag(QCoro::Task<void> task, bool *done)
{
    // The task is a by-value parameter and therefore lives in this coroutine's frame until it
    // ends. The flag is only pointed to, so it has to outlive the task.
    co_await std::move(task);
    *done = true;
}

// Drives a coroutine from a plain test function. The wait spins the event loop, which is what lets
// network replies and queued signals arrive; a task that is already finished passes at once. On a
// time-out the macro records the failure and returns from this helper only, not from the calling
// test.
void runToEnd(QCoro::Task<void> task)
{
    bool done = false;
    auto watcher = awaitThenFlag(std::move(task), &done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
}

// Turns a task with a result into a Task<void> that runToEnd can drive, storing the result through
// the pointer. It is a free function for the same reason as awaitThenFlag.
QCoro::Task<void> keepOutcome(QCoro::Task<std::optional<QString>> task, std::optional<QString> *outcome)
{
    *outcome = co_await std::move(task);
}

/// Runs an acceptance to its end and answers its outcome.
std::optional<QString> accept(AppModel &app, const QString &code)
{
    // Starts as a text because nullopt means success: an acceptance that never stored its answer
    // must not pass for an accepted one.
    std::optional<QString> outcome = QStringLiteral("(not finished)");
    runToEnd(keepOutcome(app.acceptInvite(code), &outcome));
    return outcome;
}

/// A signed-in app model wired to a private dev server, settings file and keychain; the
/// client's time-outs and the model's waits run on a manual clock.
struct Fixture
{
    // The order of the members matters, since they are destroyed in reverse. The model refers to
    // the client, settings, realtime client, feedback and clock, and its services refer to the
    // log, so app stays last and goes first.
    dev::DevServerThread server;
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    CallLog log;
    std::unique_ptr<AppModel> app;

    // The two switches set the two halves of a restored sign-in separately: the token in client
    // and keychain, and the onboarded flag in the settings file.
    explicit Fixture(bool withToken = true, bool onboarded = true)
    {
        // Each fixture installs a fresh store, so a token written by one test is not found by the
        // next.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        // Has to be set before the model is created below, because the model reads its signed-in
        // state during construction.
        settings->setOnboarded(onboarded);
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config, clock);
        if (withToken) {
            // The server issues the token itself, so it recognises the session when the model
            // sends requests.
            const QString token = server.server().state().issueToken(QStringLiteral("u-ada"));
            api->setToken(token);
            // The token goes into the keychain as well as the client, so that
            // signOutRunsItsStepsInOrder can see it removed from both.
            if (!keychainWriteString(token, QString::fromLatin1(APIClient::kTokenAccount)))
                qFatal("the in-memory keychain refused the token");
        }
        RealtimeClient::Hooks hooks;
        // The hook captures this, so the fixture must stay at the address where it was built.
        hooks.hasSessionToken = [this] { return api->token().has_value(); };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(hooks);
        AppServices services;
        services.location = std::make_shared<LoggedLocation>(log);
        services.sharing = std::make_shared<LoggedSharing>(log);
        services.presence = std::make_shared<LoggedPresence>(log);
        services.motionUploads = std::make_shared<LoggedMotion>(log);
        services.portal = std::make_shared<LoggedPortal>(log);
        services.photos = std::make_shared<LoggedPhotos>(log);
        // With the manual clock, waits such as the session retry end only when a test advances it.
        services.clock = &clock;
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, services);
    }

    void addInvite(const QString &code, const QString &userId)
    {
        auto &state = server.server().state();
        // The server runs on its own thread, so its state is read and changed under its mutex,
        // here and in the helpers below.
        QMutexLocker lock(&state.mutex);
        state.invites.insert(code, userId);
    }

    // Looks in one direction only: whether a's list holds b. An unknown a gives an empty list and
    // so false, without adding an entry.
    bool serverFriends(const QString &a, const QString &b)
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        return state.friends.value(a).contains(b);
    }

    void setServerRouteVertical(const QString &vertical)
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        // Writes straight into the stored profile, so the account's choice changes without the
        // model hearing of it.
        state.users[QStringLiteral("u-ada")].profile.insert(QStringLiteral("route_vertical"), vertical);
    }

    QString serverRouteVertical()
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        return state.users[QStringLiteral("u-ada")]
            .profile.value(QStringLiteral("route_vertical"))
            .toString();
    }

    // Emmy is not among Ada's friends at the start, so this group is what makes her known to the
    // model as a group member only.
    void addStudyGroup()
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        state.groups.insert(QStringLiteral("g-study"),
            dev::DevGroup { QStringLiteral("g-study"), QStringLiteral("Study"), QStringLiteral("u-emmy"),
                { QStringLiteral("u-emmy"), QStringLiteral("u-ada") } });
    }
};

// The network manager is the parent of its replies, and finished ones can remain its children
// until they are deleted. Counting children would therefore overstate the traffic, so only replies
// still running count.
bool requestInFlight(APIClient &api)
{
    const auto replies = api.network().findChildren<QNetworkReply *>();
    return std::any_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isRunning(); });
}

/// The profile an earlier run saved ("qvn.me.cache"), older than the server's.
MeDTO savedProfile()
{
    // The display name differs from the server's "Ada Lovelace", so a test can tell whether the
    // saved or the fetched profile is showing.
    MeDTO me;
    me.id = QStringLiteral("u-ada");
    me.username = QStringLiteral("ada");
    me.displayName = QStringLiteral("Ada (saved)");
    return me;
}

// Keeps the order of the list, so comparing the result also checks the order of the users.
QStringList ids(const QList<UserDTO> &users)
{
    QStringList out;
    for (const UserDTO &u : users)
        out << u.id;
    return out;
}

} // namespace

// Each test builds its own Fixture and so starts with a fresh server, settings file, keychain and
// clock. Work over the network is awaited with runToEnd or the QTRY macros, while scheduled waits
// pass only by advancing the fixture's clock. NotificationCenter is the exception, being one
// instance for the process.
class TestAppModel : public QObject
{
    Q_OBJECT
private slots:
    void signedInStateIsRestored_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("onboardedSetting");
        QTest::addColumn<bool>("onboarded");
        // Both halves are needed: a token without the setting, or the setting without a token,
        // leaves the user not onboarded.
        QTest::newRow("token and setting") << true << true << true;
        QTest::newRow("token only") << true << false << false;
        QTest::newRow("setting only") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }
    void signedInStateIsRestored()
    {
        QFETCH(bool, token);
        QFETCH(bool, onboardedSetting);
        QFETCH(bool, onboarded);
        Fixture f(token, onboardedSetting);
        QCOMPARE(f.app->isOnboarded(), onboarded);
        QCOMPARE(f.app->selectedTab(), AppTab::navigate);
        QVERIFY(!f.app->showProfile());
        QVERIFY(!f.app->needsSSOReauth());
        // Until location sharing exists, friends' positions come from the null source.
        QVERIFY(f.app->friendLocations().friendLocations().isEmpty());
        QVERIFY(f.app->friendLocations().friendDisplay().isEmpty());
        QVERIFY(f.log.calls.isEmpty()); // creation starts no service
    }

    void cachedProfileIsRestoredAtCreation()
    {
        Fixture f;
        MeDTO me;
        me.id = QStringLiteral("u-ada");
        me.username = QStringLiteral("ada");
        me.displayName = QStringLiteral("Ada");
        f.app->setMe(me);
        // A second model on the same settings, as after a restart. No event loop runs in between,
        // so the profile can only come from what setMe stored.
        AppModel again(*f.api, *f.settings, *f.realtime, f.feedback, AppServices {});
        QVERIFY(again.me());
        QCOMPARE(*again.me(), me);
    }

    void nullSharingKeepsTheMasterSwitch()
    {
        Fixture f;
        AppModel bare(*f.api, *f.settings, *f.realtime, f.feedback, AppServices {});
        bare.vismo().setSharingEnabled(true);
        // The fallback passed to boolValue is the opposite of what is expected, here and below, so
        // a key that was never written fails the test.
        QVERIFY(f.settings->boolValue(QStringLiteral("qvn.vismo.enabled"), false));
        bare.vismo().setSharingEnabled(false);
        QVERIFY(!f.settings->boolValue(QStringLiteral("qvn.vismo.enabled"), true));
    }

    void refreshSocialReplacesBothLists()
    {
        Fixture f;
        QSignalSpy loading(f.app.get(), &AppModel::isLoadingSocialChanged);
        runToEnd(f.app->refreshSocial());
        QCOMPARE(ids(f.app->friends()), (QStringList { "u-grace", "u-linus" }));
        QCOMPARE(f.app->groups().size(), 1);
        QVERIFY(!f.app->socialError());
        QVERIFY(!f.app->isLoadingSocial());
        // One change when loading starts and one when it ends.
        QCOMPARE(loading.size(), 2);
    }

    void refreshSocialWithOneFailureChangesNeitherList()
    {
        Fixture f;
        runToEnd(f.app->refreshSocial());
        const auto friendsBefore = f.app->friends();
        {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            // Emmy becomes a friend on the server only. The friends answer now differs from the
            // list the model holds, so an unchanged list proves that the answer was discarded.
            state.friends[QStringLiteral("u-ada")].insert(QStringLiteral("u-emmy"));
        }
        dev::DevFaults faults;
        faults.errorStatus = 500;
        // Only paths with this prefix fail, so the friends request of the same refresh still
        // succeeds.
        faults.pathPrefix = QStringLiteral("/api/groups");
        f.server.server().setFaults(faults);
        runToEnd(f.app->refreshSocial());
        QCOMPARE(f.app->friends(), friendsBefore); // the friends answer succeeded but is not used
        QVERIFY(f.app->socialError());
        QVERIFY(!f.app->socialError()->isEmpty());
        QVERIFY(!f.app->isLoadingSocial());

        f.server.server().setFaults({});
        runToEnd(f.app->refreshSocial());
        QVERIFY(!f.app->socialError());
        // The two friends from the start plus Emmy, now that both requests succeed.
        QCOMPARE(f.app->friends().size(), 3);
    }

    void cancelledRefreshChangesNothing()
    {
        Fixture f;
        // Held answers keep the requests in flight, so there is something to abort.
        f.server.holdAnswers(QStringLiteral("/api/"));
        QSignalSpy friendsSpy(f.app.get(), &AppModel::friendsChanged);
        QSignalSpy errorSpy(f.app.get(), &AppModel::socialErrorChanged);
        bool done = false;
        // Started by hand instead of through runToEnd, because the abort has to come between the
        // start and the end of the refresh.
        auto watcher = awaitThenFlag(f.app->refreshSocial(), &done);
        QTRY_VERIFY(!f.api->network().findChildren<QNetworkReply *>().isEmpty());
        for (QNetworkReply *reply : f.api->network().findChildren<QNetworkReply *>())
            reply->abort();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        // An aborted request counts neither as an answer nor as a failure: the lists stay, no
        // error text appears, and only the loading flag is taken back.
        QCOMPARE(friendsSpy.size(), 0);
        QCOMPARE(errorSpy.size(), 0);
        QVERIFY(!f.app->isLoadingSocial());
    }

    void acceptInviteBeforeOnboardingOnlyKeepsTheCode()
    {
        Fixture f(true, false);
        const int before = f.server.server().requestCount();
        // Nullopt here means that nothing failed, not that the invite was accepted: the code is
        // merely kept for later.
        QCOMPARE(accept(*f.app, QStringLiteral("ABCD2345")), std::nullopt);
        QCOMPARE(f.app->pendingInviteCode(), std::optional<QString>(QStringLiteral("ABCD2345")));
        QCOMPARE(f.server.server().requestCount(), before);
        QVERIFY(f.feedback.calls().isEmpty());
    }

    void acceptInviteAfterOnboardingBefriendsAndRefreshes()
    {
        Fixture f;
        {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.invites.insert(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        }
        QCOMPARE(accept(*f.app, QStringLiteral("EMMY2345")), std::nullopt);
        // Needs no polling, since the acceptance ends only after the social reload it starts.
        QVERIFY(ids(f.app->friends()).contains(QStringLiteral("u-emmy")));
        QCOMPARE(f.feedback.log(), QStringList { QStringLiteral("notify success") });
        QVERIFY(!f.app->socialError());
    }

    void failedInviteSetsTheSocialError()
    {
        Fixture f;
        const std::optional<QString> outcome = accept(*f.app, QStringLiteral("NOSUCHCODE"));
        QVERIFY(f.app->socialError());
        // The text is meant for the user, so neither the status code nor the JSON body of the
        // answer may show through.
        QVERIFY2(f.app->socialError()->startsWith(QStringLiteral("Couldn't accept invite: "))
                && !f.app->socialError()->contains(u"404") && !f.app->socialError()->contains(u'{'),
            qPrintable(*f.app->socialError()));
        QCOMPARE(outcome, f.app->socialError());
        QVERIFY(f.feedback.calls().isEmpty());
    }

    // The outcome is the acceptance's own: a reload failing after it leaves its text in the
    // social error, yet the invite was accepted.
    void anAcceptedInviteIsNoFailureWhenTheReloadFails()
    {
        Fixture f;
        f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        dev::DevFaults faults;
        faults.errorStatus = 500;
        // The acceptance goes to /api/friends/accept, outside this prefix, so it succeeds and only
        // the reload after it fails.
        faults.pathPrefix = QStringLiteral("/api/groups");
        f.server.server().setFaults(faults);
        QCOMPARE(accept(*f.app, QStringLiteral("EMMY2345")), std::nullopt);
        QVERIFY(f.app->socialError());
    }

    // A link never accepts by itself: the user is asked, naming the inviter, and only the
    // confirmation sends the acceptance.
    void inviteLinkAsksBeforeAccepting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirm") << true;
        QTest::newRow("cancel") << false;
    }
    void inviteLinkAsksBeforeAccepting()
    {
        QFETCH(bool, confirm);
        Fixture f;
        f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        PendingInvite &invite = f.app->pendingInvite();
        // Asks at once but only starts the lookup of the inviter. Its answer needs the event loop,
        // which does not run before the next two checks.
        f.app->handleDeepLink(QUrl(QStringLiteral("quorvane://invite?code=EMMY2345")));
        QVERIFY(invite.asking());
        QVERIFY(!invite.canConfirm()); // not before the inviter is known
        QTRY_VERIFY_WITH_TIMEOUT(invite.canConfirm(), 20000);
        QCOMPARE(invite.title(), QStringLiteral("Add Emmy Noether as a friend?"));
        QVERIFY(invite.message().startsWith(QStringLiteral("@emmy sent you this invite.")));
        QCOMPARE(invite.confirmText(), QStringLiteral("Add friend"));
        // Looking up the inviter must not have accepted anything.
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/friends/accept")), 0);

        if (confirm)
            invite.confirm();
        else
            invite.cancel();
        QVERIFY(!invite.asking());
        // Anything the answer started has come back (a detached request is under way from the
        // moment it was started).
        QTRY_VERIFY_WITH_TIMEOUT(!requestInFlight(*f.api), 20000);
        // After a cancel this holds from the start, so the wait above is what gives a wrongly sent
        // acceptance time to be counted below. After a confirm it waits for the reload that brings
        // in the new friend.
        QTRY_COMPARE_WITH_TIMEOUT(ids(f.app->friends()).contains(QStringLiteral("u-emmy")), confirm, 20000);
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/friends/accept")), confirm ? 1 : 0);
        QCOMPARE(f.serverFriends(QStringLiteral("u-ada"), QStringLiteral("u-emmy")), confirm);
    }

    void inviteWithoutAKnownInviterNamesTheCode_data()
    {
        QTest::addColumn<int>("lookupStatus"); // 0: the server's own answer
        // No invite is registered for this row, so the server itself does not know the code.
        QTest::newRow("unknown code") << 0;
        QTest::newRow("server without the lookup") << 404;
        QTest::newRow("server failing") << 500;
    }
    void inviteWithoutAKnownInviterNamesTheCode()
    {
        QFETCH(int, lookupStatus);
        Fixture f;
        if (lookupStatus != 0) {
            // The invite exists in the failing rows, so the missing name comes from the failed
            // lookup alone.
            f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
            dev::DevFaults faults;
            faults.errorStatus = lookupStatus;
            faults.pathPrefix = QStringLiteral("/api/friends/invites/");
            f.server.server().setFaults(faults);
        }
        PendingInvite &invite = f.app->pendingInvite();
        // The code is a path segment here and a query item in the other tests; both forms are
        // understood.
        f.app->handleDeepLink(QUrl(QStringLiteral("quorvane://invite/EMMY2345")));
        // A failed lookup must not block the question: the user can still confirm, only without
        // seeing a name.
        QTRY_VERIFY_WITH_TIMEOUT(invite.canConfirm(), 20000);
        QVERIFY(!invite.inviter());
        QCOMPARE(invite.title(), QStringLiteral("Accept this invite?"));
        QVERIFY(invite.message().startsWith(QStringLiteral("Invite code EMMY2345.")));
        QCOMPARE(invite.confirmText(), QStringLiteral("Accept invite"));
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/friends/accept")), 0);
    }

    void inviteBeforeOnboardingIsAskedAfterIt()
    {
        // Signed in with a token but not onboarded, which is enough to hold the question back.
        Fixture f(true, false);
        f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        PendingInvite &invite = f.app->pendingInvite();
        const int before = f.server.server().requestCount();
        f.app->handleDeepLink(QUrl(QStringLiteral("quorvane://invite?code=EMMY2345")));
        QCOMPARE(invite.code(), std::optional<QString>(QStringLiteral("EMMY2345")));
        QVERIFY(!invite.asking());
        QCOMPARE(f.server.server().requestCount(), before); // no lookup without a finished sign-in
        // Finishing the onboarding raises the kept question at once and starts the lookup that was
        // held back.
        f.app->setOnboarded(true);
        QVERIFY(invite.asking());
        QTRY_VERIFY_WITH_TIMEOUT(invite.inviter().has_value(), 20000);
    }

    void signOutDropsTheQuestion()
    {
        Fixture f;
        f.app->handleDeepLink(QUrl(QStringLiteral("quorvane://invite?code=EMMY2345")));
        QVERIFY(f.app->pendingInvite().asking());
        // The event loop has not run since the link was opened, so the lookup's answer is still
        // outstanding when the user signs out.
        f.app->signOut(false);
        QVERIFY(!f.app->pendingInvite().code());
        f.app->setOnboarded(true); // the next user is not asked about it
        QVERIFY(!f.app->pendingInvite().asking());
    }

    void questionNotifiesOnlyOnChange()
    {
        Fixture f;
        PendingInvite &invite = f.app->pendingInvite();
        QSignalSpy changed(&invite, &PendingInvite::changed);
        invite.cancel(); // nothing to drop
        invite.confirm(); // nothing to accept
        QCOMPARE(changed.size(), 0);
        // A foreign host is ignored even though the path and the code have the right form.
        f.app->handleDeepLink(QUrl(QStringLiteral("https://elsewhere.example/invite?code=EMMY2345")));
        QCOMPARE(changed.size(), 0);
    }

    void userLookup_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("username"); // empty: nobody
        QTest::newRow("me") << "u-ada"
                            << "ada";
        QTest::newRow("friend") << "u-grace"
                                << "grace";
        // Found through the group from addStudyGroup, as Emmy is no friend of Ada's.
        QTest::newRow("group member only") << "u-emmy"
                                           << "emmy";
        QTest::newRow("unknown") << "u-nobody"
                                 << "";
    }
    void userLookup()
    {
        QFETCH(QString, id);
        QFETCH(QString, username);
        Fixture f;
        f.addStudyGroup();
        // The lookup draws on the profile, the friends and the members of the groups, so both
        // reloads have to finish first.
        runToEnd(f.app->refreshMe());
        runToEnd(f.app->refreshSocial());
        const auto user = f.app->user(id);
        QCOMPARE(user.has_value(), !username.isEmpty());
        if (user) {
            QCOMPARE(user->username, username);
            if (id == u"u-ada")
                QVERIFY(!user->photoUrl); // built from the profile, without the photo
        }
    }

    void membersInMemberOrder()
    {
        Fixture f;
        f.addStudyGroup();
        runToEnd(f.app->refreshMe());
        runToEnd(f.app->refreshSocial());
        GroupDTO group;
        group.id = QStringLiteral("x");
        // One id for each case: Emmy is in the group's own member list, the ghost is known
        // nowhere, Ada is the user herself and Linus is a friend.
        group.memberIds = { QStringLiteral("u-emmy"), QStringLiteral("u-ghost"), QStringLiteral("u-ada"),
            QStringLiteral("u-linus") };
        UserDTO emmy;
        emmy.id = QStringLiteral("u-emmy");
        emmy.username = QStringLiteral("emmy-from-group");
        group.members = { emmy };
        const QList<UserDTO> members = f.app->members(group);
        // The unknown id is left out and the others keep the order of memberIds.
        QCOMPARE(ids(members), (QStringList { "u-emmy", "u-ada", "u-linus" }));
        // Emmy is also known from the study group as "emmy"; the record carried by the group asked
        // about wins.
        QCOMPARE(members.first().username, QStringLiteral("emmy-from-group"));

        group.memberIds.clear(); // falls back to the members' ids
        QCOMPARE(ids(f.app->members(group)), QStringList { "u-emmy" });
    }

    void startServicesRunsTheOneTimePartOnce()
    {
        Fixture f;
        runToEnd(f.app->startServices());
        // The owner is set before any service starts, and the full comparison pins the order of
        // the starts as well.
        QCOMPARE(f.log.calls,
            (QStringList { "presence.setOwner(u-ada)", "location.start", "motion.resume", "presence.start",
                "vismo.start" }));
        QCOMPARE(f.app->friends().size(), 2);
        f.log.calls.clear();
        runToEnd(f.app->startServices());
        // A second call in the same session sets the owner again but starts nothing twice.
        QCOMPARE(f.log.calls, QStringList { "presence.setOwner(u-ada)" });
    }

    void storedPushTokenIsSentOncePerSignIn()
    {
        Fixture f;
        // A missing entry reads as an empty string, which is how the test sees that nothing was
        // sent.
        auto serverToken = [&f] {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            return state.users[QStringLiteral("u-ada")]
                .profile.value(QStringLiteral("apns_token"))
                .toString();
        };
        auto clearServerToken = [&f] {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.users[QStringLiteral("u-ada")].profile.remove(QStringLiteral("apns_token"));
        };
        // Delivered before anyone signed in: its upload failed, only the stored text is left.
        f.settings->setApnsToken(QStringLiteral("000aff"));
        runToEnd(f.app->startServices()); // sent before the social reload, which ends the call
        QCOMPARE(serverToken(), QStringLiteral("000aff"));
        // With the server's copy removed, a second upload would show up again.
        clearServerToken();
        runToEnd(f.app->startServices());
        QCOMPARE(serverToken(), QString()); // once per sign-in
        f.app->signOut(false);
        // Sign-out cleared the client's token, so a new session needs one of its own. The stored
        // push token outlives the sign-out and is sent again.
        f.api->setToken(f.server.server().state().issueToken(QStringLiteral("u-ada")));
        runToEnd(f.app->startServices());
        QCOMPARE(serverToken(), QStringLiteral("000aff"));
    }

    void aFailedRouteChoiceIsSentAtTheNextRefresh()
    {
        Fixture f;
        // The account says "lift" while the user picks stairs, so adopting the server's value by
        // mistake would be visible.
        f.setServerRouteVertical(QStringLiteral("lift"));
        f.server.server().setFaults(dev::DevFaults::unavailable());
        f.settings->setRouteVertical(RouteVertical::stairs);
        // The upload fails, but the choice stays in the settings, marked as unsent.
        runToEnd(f.app->saveRouteVertical(RouteVertical::stairs));
        QCOMPARE(f.settings->routeVertical(), RouteVertical::stairs);
        QVERIFY(f.settings->routeVerticalUnsent());

        f.server.server().setFaults({});
        // While the mark is set, the refresh keeps the local choice over the server's "lift" and
        // sends it again. The upload may end after the refresh does, hence the polling below.
        runToEnd(f.app->refreshMe());
        QCOMPARE(f.settings->routeVertical(), RouteVertical::stairs);
        QTRY_COMPARE(f.serverRouteVertical(), QStringLiteral("stairs"));
        QTRY_VERIFY(!f.settings->routeVerticalUnsent());
        runToEnd(f.app->refreshMe()); // saved now: the account's choice is adopted again
        QCOMPARE(f.settings->routeVertical(), RouteVertical::stairs);
    }

    void quickRouteChoicesGoOneAtATimeEndingOnTheNewest()
    {
        Fixture f;
        // Keeps the first upload waiting, so the next two choices are made while it is under way.
        f.server.holdAnswers(QStringLiteral("/api/me"));
        bool done = false;
        auto first = awaitThenFlag(f.app->saveRouteVertical(RouteVertical::stairs), &done);
        QTRY_VERIFY(!f.server.heldAnswers().isEmpty());
        // Both calls end although the first answer is still held: they leave their choice behind
        // instead of waiting for their turn.
        runToEnd(f.app->saveRouteVertical(RouteVertical::any));
        runToEnd(f.app->saveRouteVertical(RouteVertical::lift));
        QStringList sent;
        // The lambda runs again on each poll. Every pass notes the held bodies and releases them,
        // and since the next upload starts only after the first is answered, a later pass picks it
        // up: first "stairs", then "lift", never "any".
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const dev::DevHeldAnswer &held : f.server.heldAnswers()) {
                    sent << QString::fromUtf8(
                        QJsonDocument::fromJson(held.requestBody).toJson(QJsonDocument::Compact));
                    f.server.releaseAnswer(held.id);
                }
                return done;
            }(),
            20000);
        // Each body holds the choice alone; the one overtaken while the first was on its way
        // is never sent.
        QCOMPARE(sent,
            QStringList({ QStringLiteral(R"({"route_vertical":"stairs"})"),
                QStringLiteral(R"({"route_vertical":"lift"})") }));
        QCOMPARE(f.serverRouteVertical(), QStringLiteral("lift"));
        QVERIFY(!f.settings->routeVerticalUnsent());
    }

    void sessionCheckAtStart_data()
    {
        QTest::addColumn<QString>("server"); // how the server meets the profile request
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("reauth");
        QTest::newRow("answers") << "up" << false << true << false;
        // No connection and a 503 are treated alike: the session is kept and the app goes offline.
        // Only a refused session signs the user out, and a portal page asks for a new sign-in
        // without ending the session.
        QTest::newRow("stopped") << "stopped" << true << true << false;
        QTest::newRow("unavailable") << "503" << true << true << false;
        QTest::newRow("session refused") << "401" << false << false << false;
        QTest::newRow("portal sign-in") << "portal" << false << true << true;
    }
    void sessionCheckAtStart()
    {
        QFETCH(QString, server);
        QFETCH(bool, offline);
        QFETCH(bool, onboarded);
        QFETCH(bool, reauth);
        Fixture f;
        f.app->setMe(savedProfile());
        if (server == u"stopped") {
            f.server.stop();
        } else if (server == u"503") {
            f.server.server().setFaults(dev::DevFaults::unavailable());
        } else if (server == u"401") {
            // A token the server never issued makes it refuse the session by its own check,
            // without an injected fault.
            f.api->setToken(QStringLiteral("a-session-the-server-forgot"));
        } else if (server == u"portal") {
            dev::DevFaults portal;
            portal.portal = dev::DevFaults::Portal::page;
            f.server.server().setFaults(portal);
        }
        QSignalSpy offlineSpy(f.app.get(), &AppModel::offlineChanged);

        runToEnd(f.app->startServices());
        QCOMPARE(f.app->isOffline(), offline);
        QCOMPARE(f.app->offlineNotice().isEmpty(), !offline);
        QCOMPARE(f.app->isOnboarded(), onboarded);
        QCOMPARE(f.app->needsSSOReauth(), reauth);
        QCOMPARE(f.clock.pending(), offline ? 1 : 0); // only offline checks again
        QCOMPARE(f.log.calls.contains(QStringLiteral("vismo.start")), onboarded);
        if (!offline)
            return;
        // Offline, the app goes on with what it saved.
        QCOMPARE(offlineSpy.size(), 1);
        QCOMPARE(f.app->me()->displayName, savedProfile().displayName);

        // The server comes back: the next check uses the session and loads what start-up could not.
        if (server == u"stopped")
            QVERIFY(f.server.restart());
        else
            f.server.server().setFaults({});
        // The clock counts seconds and the constant milliseconds, hence the division. The first
        // wait may be shorter than the constant but not longer.
        QVERIFY(*f.clock.nextDue() <= f.clock.now() + AppModel::kFirstSessionRetryMs / 1000.0);
        // Advancing the clock fires the check, but its answer comes over the real connection, so
        // the result has to be polled for.
        f.clock.advanceTo(*f.clock.nextDue());
        QTRY_VERIFY(!f.app->isOffline());
        QVERIFY(f.app->offlineNotice().isEmpty());
        QCOMPARE(f.app->me()->displayName, std::optional<QString>(QStringLiteral("Ada Lovelace")));
        // Polled separately, because the lists may arrive after the offline state has ended.
        QTRY_COMPARE(ids(f.app->friends()), (QStringList { "u-grace", "u-linus" }));
        QVERIFY(!f.app->socialError());
        QCOMPARE(f.clock.pending(), 0);
    }

    void offlineChecksAgainWithBackOff()
    {
        Fixture f;
        f.server.stop();
        runToEnd(f.app->startServices());
        QVERIFY(f.app->isOffline());
        const double firstWait = *f.clock.nextDue() - f.clock.now();
        QVERIFY(firstWait <= AppModel::kFirstSessionRetryMs / 1000.0);
        // Counted while the server is stopped, so a failed check must leave the number as it is.
        const int checks = f.server.requests(QStringLiteral("/api/me"));
        f.clock.advanceTo(*f.clock.nextDue());
        // Failed again: the next check is scheduled (the one call on the clock, due well before
        // a request's time-out would be), after a longer wait.
        QTRY_VERIFY(
            f.clock.pending() == 1 && *f.clock.nextDue() - f.clock.now() < APIClient::kTimeoutSeconds);
        QVERIFY(f.app->isOffline());
        // The first wait was at most this constant, so a wait above it is also longer than the
        // first one.
        QVERIFY(*f.clock.nextDue() - f.clock.now() > AppModel::kFirstSessionRetryMs / 1000.0);
        QCOMPARE(f.server.requests(QStringLiteral("/api/me")), checks); // nothing reached the server

        // The notice's retry checks at once, without waiting for the back-off.
        QVERIFY(f.server.restart());
        f.app->retrySession();
        QTRY_VERIFY(!f.app->isOffline());
        // The retry succeeded without the clock moving, so the check that was still scheduled has
        // to be withdrawn.
        QTRY_COMPARE(f.clock.pending(), 0);

        // A sign-out while offline ends the checks and the notice.
        f.server.stop();
        runToEnd(f.app->startServices());
        QVERIFY(f.app->isOffline());
        f.app->signOut(false);
        QVERIFY(!f.app->isOffline());
        QCOMPARE(f.clock.pending(), 0);
    }

    void signOutRunsItsStepsInOrder()
    {
        Fixture f;
        // This flag, the started services and the reauth flag below give the sign-out something to
        // undo; without them several checks further down would pass on their starting values.
        f.settings->setSsoActive(true);
        runToEnd(f.app->startServices());
        f.log.calls.clear();
        f.app->setNeedsSSOReauth(true);
        QSignalSpy onboarded(f.app.get(), &AppModel::isOnboardedChanged);

        f.app->signOut(false);

        const QString host = f.server.baseURL().host();
        // The order is part of the contract: presence is saved while its owner is still set, and
        // the owner is cleared only afterwards. The 0 is the false passed for web.
        QCOMPARE(f.log.calls,
            (QStringList { QStringLiteral("portal.clearCookies(%1,0)").arg(host), "portal.reset",
                "photos.reset", "vismo.stop", "presence.cancel", "presence.save", "presence.setOwner(none)",
                "location.stop" }));
        QVERIFY(!f.api->token());
        // The read itself must succeed and find nothing, since a failing keychain would also yield
        // no token.
        const auto token = keychainRead(QString::fromLatin1(APIClient::kTokenAccount));
        QVERIFY(token.ok() && !token.value());
        QVERIFY(!f.settings->ssoActive());
        QVERIFY(!f.settings->onboarded());
        QVERIFY(f.settings->meCache().isEmpty());
        QVERIFY(!f.app->me());
        QVERIFY(f.app->friends().isEmpty() && f.app->groups().isEmpty());
        QVERIFY(!f.app->needsSSOReauth());
        QVERIFY(!f.app->isOnboarded());
        // However many steps the sign-out has, observers hear of the change once.
        QCOMPARE(onboarded.size(), 1);
        QVERIFY(!f.realtime->isConnected());

        // The next session runs the one-time part again; motion uploads stay once per process.
        f.api->setToken(f.server.server().state().issueToken(QStringLiteral("u-ada")));
        f.log.calls.clear();
        runToEnd(f.app->startServices());
        QVERIFY(f.log.calls.contains(QStringLiteral("location.start")));
        QVERIFY(!f.log.calls.contains(QStringLiteral("motion.resume")));
    }

    void sessionNotifications()
    {
        Fixture f;
        // Posted through the shared centre, not called on the model, so the test covers the
        // model's subscription too. The result is polled for, which allows delivery through the
        // event loop.
        NotificationCenter::instance().post(QString::fromLatin1(NotificationCenter::kSsoReauth));
        QTRY_VERIFY(f.app->needsSSOReauth());
        NotificationCenter::instance().post(QString::fromLatin1(NotificationCenter::kCampusEntered));
        QTRY_VERIFY(f.log.calls.contains(QStringLiteral("vismo.campusEntered")));
        // Comes last because it ends the session: the model signs out and the client loses its
        // token.
        NotificationCenter::instance().post(QString::fromLatin1(NotificationCenter::kSessionExpired));
        QTRY_VERIFY(!f.app->isOnboarded());
        QVERIFY(!f.api->token());
    }

    void navigateNotifiesOnlyOnChange()
    {
        Fixture f;
        // Another tab and an open profile, so navigate() has to change both and each spy can count
        // one signal.
        f.app->setSelectedTab(AppTab::socials);
        f.app->setShowProfile(true);
        QSignalSpy destination(f.app.get(), &AppModel::pendingDestinationChanged);
        QSignalSpy tab(f.app.get(), &AppModel::selectedTabChanged);
        QSignalSpy profile(f.app.get(), &AppModel::showProfileChanged);
        Destination library;
        library.title = QStringLiteral("Library");
        library.roomCode = QStringLiteral("HG E.04");

        f.app->navigate(library);
        QCOMPARE(destination.size(), 1);
        QCOMPARE(tab.size(), 1);
        QCOMPARE(profile.size(), 1);
        QCOMPARE(f.app->selectedTab(), AppTab::navigate);

        // The same destination again changes nothing, so none of the three counts may rise.
        f.app->navigate(library);
        QCOMPARE(destination.size(), 1);
        QCOMPARE(tab.size(), 1);
        QCOMPARE(profile.size(), 1);

        QSignalSpy focus(f.app.get(), &AppModel::pendingFocusChanged);
        f.app->focus(library);
        QCOMPARE(focus.size(), 1);
        // Focusing on a place is separate from navigating to it and leaves the pending destination
        // alone.
        QCOMPARE(destination.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
