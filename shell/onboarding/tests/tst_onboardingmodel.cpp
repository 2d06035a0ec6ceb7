// SPDX-License-Identifier: MIT
// The onboarding model against the dev server over loopback: the form's rules, the password
// sign-in and its failures, the sharing key set up at sign-in (first key, the replace question
// and its two answers), the welcome step per sign-in mode, the opt-ins and the completion.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/location/locationmanager.h"
#include "sharing/accountkey.h"
#include "shell/onboarding/loginform.h"
#include "shell/onboarding/onboardingmodel.h"
#include "shell/onboarding/onboardingscreens.h"
#include "tools/devserver/devserverthread.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using Step = OnboardingModel::Step;

namespace {

// Drives real models through a Fixture that holds a dev server, an API client, an app model and
// recording fakes. A test scripts the server through its state or its faults, steps the model and
// waits for its tasks, then compares the model, the recorded calls and what the server now holds.
// Passwords have to be set on the server before a sign-in, and both sides must derive with the
// same round count, which is why this constant feeds the key helper and the model alike.
constexpr int kTestRounds = 1000;

QCoro::Task<std::optional<QString>> noRelayToken()
{
    co_return std::nullopt;
}

// Derives the login key and the encryption key a user's password gives. The results are
// dereferenced unchecked, which relies on the fixed round count being one the derivation accepts.
// It does not follow the fixture's own count, so a test can give the model 0 rounds and still
// prepare the server's user.
KeyDerivation::Keys keysFor(const QString &username, const QString &password)
{
    const auto master = KeyDerivation::passwordMaster(username, password, kTestRounds);
    return *KeyDerivation::Keys::fromMaster(master.value());
}

// Keeps each value passed to setSharingEnabled(), in order, and ignores the rest. A list rather
// than a flag lets a test tell "set to false" from "never set".
class RecordingSharing : public SharingControl
{
public:
    void start(AppModel &) override { }
    void stop() override { }
    void campusEntered() override { }
    void setSharingEnabled(bool enabled) override { assigned.append(enabled); }
    QList<bool> assigned;
};

// Reports whatever status the test has put in it and counts the when-in-use requests. A request
// does not change the status, so the count shows just whether the model chose to ask.
class StubLocationManager : public LocationManager
{
public:
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    int requests = 0;
    AuthorizationStatus authorizationStatus() const override { return status; }
    AccuracyAuthorization accuracyAuthorization() const override { return AccuracyAuthorization::Full; }
    void requestWhenInUseAuthorization() override { ++requests; }
    void requestAlwaysAuthorization() override { }
    void requestTemporaryFullAccuracy(const QString &) override { }
    void startRangingBeacons(const QUuid &) override { }
    void stopRangingBeacons(const QUuid &) override { }
    void startUpdatingLocation() override { }
    void stopUpdatingLocation() override { }
    bool headingAvailable() const override { return false; }
    void startUpdatingHeading() override { }
    void stopUpdatingHeading() override { }
};

// Member order matters, since destruction runs backwards: the model goes before the app model, and
// the app model before the feedback, realtime client, API client and settings it was given by
// reference. The server is declared first and therefore goes last, after its clients.
struct Fixture
{
    dev::DevServerThread server;
    QTemporaryDir dir;
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    std::shared_ptr<RecordingSharing> sharing = std::make_shared<RecordingSharing>();
    StubLocationManager location;
    int permissionRequests = 0;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<OnboardingModel> model;

    OnboardingModel::Services modelServices;

    // The arguments bend one condition each: a device key result to return (an error, for
    // instance), the round count the model derives with, and a base URL other than the dev
    // server's. The server runs in every case, even when the client points elsewhere.
    explicit Fixture(std::optional<KeychainResult<QString>> devicePubkey = std::nullopt,
        int rounds = kTestRounds, std::optional<QUrl> baseURL = std::nullopt)
    {
        // Installed before anything else is built, so code that falls back on keychainStore() uses
        // the same memory store the tests inspect.
        setKeychainStore(keychain);
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        AppConfig config;
        config.baseURL = baseURL.value_or(server.baseURL());
        api = std::make_unique<APIClient>(config);
        // AppModel needs a realtime client by reference, but these tests have no use for a
        // connection: the hooks report no session, no token and an empty address.
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(hooks);
        AppServices services;
        // Assigned before the gaps are filled, so the recorder stays in place and only the
        // services still missing get null ones.
        services.sharing = sharing;
        services.fillMissingWithNull(settings.get());
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, services);
        modelServices.app = app.get();
        modelServices.feedback = &feedback;
        // Captures this, so the fixture has to stay where it was constructed for as long as the
        // model can call back.
        modelServices.requestNotificationPermission = [this] { ++permissionRequests; };
        modelServices.location = &location;
        modelServices.rounds = rounds;
        modelServices.keychain = keychain;
        if (devicePubkey)
            modelServices.devicePubkey = [devicePubkey] { return *devicePubkey; };
        else
            modelServices.devicePubkey = [] { return KeychainResult<QString>(QStringLiteral("cHVi")); };
        model = std::make_unique<OnboardingModel>(modelServices);
    }

    // The server answers from its own thread out of this same state, so the tests hold its mutex
    // while they read or write users, account keys or the sign-in mode.
    dev::DevState &state() { return server.server().state(); }

    /// The user signs in with `password` from now on (keys derived at the test's round count).
    void setPassword(const QString &username, const QString &password)
    {
        // Derived before the lock is taken, so the slow part does not hold up the server. The user
        // must already exist there, as the id looked up below is dereferenced without a check.
        const QByteArray key = QByteArray::fromBase64(keysFor(username, password).authKeyB64.toLatin1());
        QMutexLocker lock(&state().mutex);
        state().users[*state().userIdByName(username)].authKey = dev::DevAuthKey::fromKey(key);
    }
    std::optional<QJsonObject> serverAccountKey(const QString &userId)
    {
        // The record is copied out under the lock, so the caller can compare it with a later one
        // after the server has moved on. No value means no key was uploaded for this user.
        QMutexLocker lock(&state().mutex);
        if (!state().accountKeys.contains(userId))
            return std::nullopt;
        return state().accountKeys.value(userId);
    }
    int loginRequests() const
    {
        // The cast is needed because server() is not const. A path that was never requested counts
        // as 0, which is what the tests for failures before the request rely on.
        return const_cast<dev::DevServerThread &>(server).server().requestCountsByPath().value(
            QStringLiteral("/api/auth/login"));
    }

    // Expects a model on the welcome step and no token held, since with a token advance() skips
    // the form. A failed QCOMPARE returns from this helper only, and the calling test carries on.
    // The wait ends when login() does, which can be with the replace question still open.
    void typeAndSignIn(const QString &username, const QString &password)
    {
        model->advance(); // welcome → sign-in form
        QCOMPARE(model->step(), Step::Username);
        model->setUsername(username);
        model->setPassword(password);
        waitForTask(model->login());
    }
};

/// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 makes the system pick a free one. The probe's destructor closes it on return, so a
    // connection to that number is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a companion ending in _data runs once per
// row that companion adds, and QFETCH reads the row's columns by name.
class TestOnboardingModel : public QObject
{
    Q_OBJECT
private slots:
    void sanitizeUsername_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("capitals lowered, dot kept") << "Ada.L"
                                                    << "ada.l";
        // The umlaut is dropped, not turned into a plain letter: of "ÄBc.d!e f" the B is lowered,
        // the bang and the space go, and "bc.def" remains. fromUtf8 keeps the two-byte letter a
        // single character.
        QTest::newRow("space, umlaut, bang dropped") << QString::fromUtf8("ÄBc.d!e f") << "bc.def";
        QTest::newRow("dash and underscore") << "a-b_c"
                                             << "a-b_c";
        QTest::newRow("cut to 24") << QString(30, u'x') << QString(24, u'x');
    }
    void sanitizeUsername()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(loginform::sanitizeUsername(typed), kept);
    }

    void canSubmitLogin_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("can");
        QTest::newRow("1 character") << "a"
                                     << "pw" << false;
        QTest::newRow("2 characters") << "ab"
                                      << "pw" << true;
        QTest::newRow("24 characters") << QString(24, u'a') << "pw" << true;
        // Together with the rows above this fixes both ends of the range: 1 fails, 2 and 24 pass,
        // 25 fails. The rule is tested apart from sanitizeUsername(), which would already have cut
        // this name to 24.
        QTest::newRow("25 characters") << QString(25, u'a') << "pw" << false;
        QTest::newRow("empty password") << "ada"
                                        << "" << false;
    }
    void canSubmitLogin()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, can);
        QCOMPARE(loginform::canSubmitLogin(username, password), can);
    }

    void portalUrl_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("page");
        QTest::newRow("bare host") << QUrl("http://127.0.0.1:8787")
                                   << "http://127.0.0.1:8787/auth/session?client=ios";
        QTest::newRow("trailing slash")
            << QUrl("https://a.example/") << "https://a.example/auth/session?client=ios";
        // The base's own path must survive and its slash must not double: "/qvn/" gives
        // "/qvn/auth/session", while a bare host gains the slash it lacks.
        QTest::newRow("base path, trailing slash")
            << QUrl("https://a.example/qvn/") << "https://a.example/qvn/auth/session?client=ios";
    }
    void portalUrl()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, page);
        Fixture fixture(std::nullopt, kTestRounds, base);
        // Constructing it also makes it the current instance; that pointer clears itself when the
        // object goes out of scope, so rows do not affect one another.
        const OnboardingScreens screens(fixture.modelServices);
        QCOMPARE(screens.portalUrl().toString(), page);
    }

    void signInModeFor_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("known");
        QTest::addColumn<OnboardingModel::SignInMode>("mode");
        using Mode = OnboardingModel::SignInMode;
        QTest::newRow("unknown") << QStringList() << false << Mode::PasswordOnly;
        QTest::newRow("no sources") << QStringList() << true << Mode::PasswordOnly;
        QTest::newRow("password") << QStringList { "password" } << true << Mode::PasswordOnly;
        QTest::newRow("both") << QStringList { "password", "proxy-headers" } << true << Mode::Both;
        // Decoded, so its flag is false: the sources alone make it portal-only.
        QTest::newRow("portal named alone") << QStringList { "proxy-headers" } << true << Mode::PortalOnly;
    }
    void signInModeFor()
    {
        QFETCH(QStringList, sources);
        QFETCH(bool, known);
        QFETCH(OnboardingModel::SignInMode, mode);
        std::optional<AuthModeDTO> record;
        if (known) {
            // An "unknown" row passes no record at all, while "no sources" passes a record whose
            // list stays unset. The authMode text is the same in each record, so the sources alone
            // decide the result.
            record.emplace();
            record->authMode = QStringLiteral("x");
            if (!sources.isEmpty())
                record->sources = sources;
        }
        QCOMPARE(OnboardingModel::signInModeFor(record), mode);
    }

    // Each failure shows its text, keeps the form and leaves the model idle; a keychain that
    // cannot give the device key stops before the login request.
    void loginFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("loginRequests");
        QTest::newRow("401") << "wrong password"
                             << "Wrong username or password." << 1;
        // The text is a marker: the test replaces it with what the client itself makes of a 500
        // carrying the server's error body, so the wording is not repeated here.
        QTest::newRow("500") << "500"
                             << "__client__" << 1;
        QTest::newRow("offline") << "offline" << OnboardingModel::kCantReach << 0;
        QTest::newRow("derivation fails") << "rounds 0" << OnboardingModel::kCantReach << 0;
        QTest::newRow("keychain fails") << "keychain" << QString(MemoryKeychainStore::kFailureText) << 0;
    }
    void loginFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(int, loginRequests);
        std::optional<KeychainResult<QString>> device;
        if (fault == u"keychain")
            device = KeychainResult<QString>(KeychainError { QString(MemoryKeychainStore::kFailureText) });
        // Only the model gets the 0 rounds. setPassword() below still derives with the normal
        // count, so the failure comes from the model's derivation and not from the preparation.
        Fixture f(device, fault == u"rounds 0" ? 0 : kTestRounds);
        f.setPassword("grace", "right");
        if (fault == u"500") {
            dev::DevFaults faults;
            faults.errorStatus = 500;
            f.server.server().setFaults(faults);
            text = QVNAPIError::http(500, QString::fromUtf8(faults.errorBody)).userText();
        }
        if (fault == u"offline") {
            AppConfig config;
            config.baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
            f.api = std::make_unique<APIClient>(config);
            // The app model holds the client by reference: build the model again over the new one.
            f.app = std::make_unique<AppModel>(*f.api, *f.settings, *f.realtime, f.feedback, AppServices {});
            // Filled anew because the fixture's own services still point at the app model that was
            // just replaced. The permission hooks are left out, as a failed login does not get as
            // far as the opt-ins.
            OnboardingModel::Services services;
            services.app = f.app.get();
            services.feedback = &f.feedback;
            services.rounds = kTestRounds;
            services.keychain = f.keychain;
            services.devicePubkey = [] { return KeychainResult<QString>(QStringLiteral("cHVi")); };
            f.model = std::make_unique<OnboardingModel>(services);
        }
        // Attached only now, because a spy follows one object and the offline case has just
        // swapped the model.
        QSignalSpy busy(f.model.get(), &OnboardingModel::busyChanged);
        f.typeAndSignIn("grace", fault == u"wrong password" ? "wrong" : "right");
        QCOMPARE(f.model->error(), text);
        QCOMPARE(f.model->step(), Step::Username);
        // What was typed stays in the form after a failure, so the user can correct it and try
        // again.
        QCOMPARE(f.model->password(), QString(fault == u"wrong password" ? "wrong" : "right"));
        QCOMPARE(f.model->username(), QStringLiteral("grace"));
        QVERIFY(!f.model->busy() && !f.model->signingIn());
        // Two changes mean busy went on once and off once, also where the failure came before any
        // request.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(f.feedback.log(), QStringList { "notify error" });
        // Offline, the client talked to a closed port, so the dev server's count would say nothing
        // about the attempt.
        if (fault != u"offline")
            QCOMPARE(f.loginRequests(), loginRequests);
        QVERIFY(!f.api->token());
    }

    // A first sign-in without a key on the server creates and uploads one and asks nothing.
    void firstSignInCreatesKeyWithoutAsking()
    {
        Fixture f;
        f.setPassword("grace", "pw-grace");
        QSignalSpy asking(f.model.get(), &OnboardingModel::askingReplaceKeyChanged);
        QSignalSpy signingIn(f.model.get(), &OnboardingModel::signingInChanged);
        f.typeAndSignIn("grace", "pw-grace");
        QCOMPARE(asking.count(), 0);
        QCOMPARE(f.model->error(), QString());
        QCOMPARE(f.model->step(), Step::OptIns); // grace's profile is not onboarded
        QCOMPARE(f.model->password(), QString());
        QCOMPARE(signingIn.count(), 2);
        QVERIFY(f.api->token());
        QCOMPARE(f.app->me()->username, QStringLiteral("grace"));
        const auto uploaded = f.serverAccountKey("u-grace");
        QVERIFY(uploaded);
        const auto kept = AccountKey::loadFromKeychain("u-grace", *f.keychain);
        // ok() tells that the store could be read, value() that a key was in it; both must hold
        // before the key is used below.
        QVERIFY(kept.ok() && kept.value());
        // The uploaded key is wrapped under this password's key and is the keychain's copy.
        const auto record = decodeJson<AccountKeyDTO>(*uploaded);
        const auto opened
            = AccountKey::unwrapMatching(record, keysFor("grace", "pw-grace").encKey, "u-grace");
        QVERIFY(opened.ok());
        QCOMPARE(opened.value().publicKey().view(), kept.value()->publicKey().view());
        QCOMPARE(f.feedback.log(), QStringList { "notify success" });
    }

    // The server's key was wrapped under another secret: the model asks, and only "Replace my
    // key" puts a new one in its place.
    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Keep my old key") << false;
        QTest::newRow("Replace my key") << true;
    }
    void replaceQuestion()
    {
        QFETCH(bool, replace);
        Fixture f;
        f.setPassword("grace", "pw-grace");
        // Another device set the key up under a passphrase.
        {
            APIClient other(f.api->config());
            // The second client signs in as the same user but keeps its key in a separate store.
            // The fixture's keychain therefore stays empty, and the model meets a server key it
            // can neither open nor find locally.
            other.setToken(f.state().issueToken(QStringLiteral("u-grace")));
            auto elsewhere = std::make_shared<MemoryKeychainStore>();
            const auto passphraseKey = keysFor("grace", "a passphrase").encKey;
            (void)waitForTask(
                AccountKey::bootstrap(other, QStringLiteral("u-grace"), passphraseKey, false, elsewhere));
        }
        const auto before = f.serverAccountKey("u-grace");
        QVERIFY(before);
        f.typeAndSignIn("grace", "pw-grace");
        QVERIFY(f.model->askingReplaceKey());
        // login() has finished by now, yet the model stays busy until the question is answered,
        // and nothing has been put in the keychain.
        QVERIFY(f.model->busy());
        QCOMPARE(f.model->step(), Step::Username);
        QCOMPARE(f.keychain->held(AccountKey::keychainAccount("u-grace")), std::nullopt);

        waitForTask(f.model->answerReplaceQuestion(replace));
        QVERIFY(!f.model->askingReplaceKey());
        QVERIFY(!f.model->busy());
        QCOMPARE(f.model->step(), Step::OptIns);
        const auto after = f.serverAccountKey("u-grace");
        if (!replace) {
            // Declining leaves the server's record as it was and stores no key on this device, but
            // the sign-in still goes on to the opt-ins.
            QCOMPARE(after, before);
            QCOMPARE(f.keychain->held(AccountKey::keychainAccount("u-grace")), std::nullopt);
        } else {
            // A changed record alone would not show which secret wraps it, so it is also opened
            // with the key derived from the password.
            QVERIFY(after != before);
            const auto opened = AccountKey::unwrapMatching(
                decodeJson<AccountKeyDTO>(*after), keysFor("grace", "pw-grace").encKey, "u-grace");
            QVERIFY(opened.ok());
            QVERIFY(f.keychain->held(AccountKey::keychainAccount("u-grace")));
        }
    }

    // A profile that says onboarded ends the onboarding at sign-in.
    void onboardedProfileCompletes()
    {
        Fixture f;
        f.setPassword("ada", "pw-ada");
        QSignalSpy onboarded(f.app.get(), &AppModel::isOnboardedChanged);
        f.typeAndSignIn("ada", "pw-ada");
        QVERIFY(f.app->isOnboarded());
        QVERIFY(f.settings->onboarded());
        QCOMPARE(onboarded.count(), 1);
        // The model does not step on by itself here: the app's onboarded flag ends the flow, and
        // the step stays where the login started.
        QCOMPARE(f.model->step(), Step::Username);
    }

    // The welcome step per sign-in mode, with and without a token already held.
    void welcomePerMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("portalButton");
        QTest::addColumn<Step>("next");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("password") << "password" << false << "Get started" << false << Step::Username << false;
        QTest::newRow("both") << "both" << false << "Get started" << true << Step::Username << false;
        // With the portal as the only way in, advance() opens the sheet and stays on the welcome
        // step. In the rows where a token is held it goes straight to the opt-ins, whatever the
        // mode.
        QTest::newRow("portal only") << "portal" << false << "Sign in with your QHV account" << false
                                     << Step::Welcome << true;
        QTest::newRow("broken answer")
            << "broken" << false << "Get started" << false << Step::Username << false;
        QTest::newRow("portal only, token held")
            << "portal" << true << "Sign in with your QHV account" << false << Step::OptIns << false;
        QTest::newRow("password, token held")
            << "password" << true << "Get started" << false << Step::OptIns << false;
    }
    void welcomePerMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, token);
        QFETCH(QString, label);
        QFETCH(bool, portalButton);
        QFETCH(Step, next);
        QFETCH(bool, sheet);
        Fixture f;
        if (mode == u"portal") {
            dev::DevFaults faults;
            faults.portal = dev::DevFaults::Portal::page;
            // The prefix confines the fault to the sign-in mode request, so other paths are
            // answered as usual.
            faults.pathPrefix = QStringLiteral("/api/auth/mode");
            f.server.server().setFaults(faults);
        } else {
            QMutexLocker lock(&f.state().mutex);
            f.state().authMode = mode == u"both" ? dev::DevAuthMode::both
                : mode == u"broken"              ? dev::DevAuthMode::broken
                                                 : dev::DevAuthMode::password;
        }
        // The server did not issue this token. Its presence is enough, since advance() only has to
        // see that one is held.
        if (token)
            f.api->setToken(QStringLiteral("kept"));
        // Until the mode has been fetched, the welcome step reads as it does for password sign-in.
        QCOMPARE(f.model->primaryLabel(), QStringLiteral("Get started"));
        QCOMPARE(f.model->progressText(), QStringLiteral("Step 1 of 4"));
        QVERIFY(!f.model->showsBack());
        waitForTask(f.model->fetchAuthMode());
        QCOMPARE(f.model->primaryLabel(), label);
        QCOMPARE(f.model->showsPortalButton(), portalButton);
        f.model->advance();
        QCOMPARE(f.model->step(), next);
        QCOMPARE(f.model->showSSO(), sheet);
        // Back is offered on the form only: neither the welcome step nor the opt-ins show it.
        QCOMPARE(f.model->showsBack(), next == Step::Username);
        if (next == Step::Username) {
            QCOMPARE(f.model->primaryLabel(), QStringLiteral("Continue"));
            QVERIFY(!f.model->primaryEnabled()); // an empty form
            f.model->goBack();
            QCOMPARE(f.model->step(), Step::Welcome);
        }
    }

    void portalOpensByItselfForTheFirstScreen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("opens");
        QTest::newRow("both ways offered") << "both" << true;
        QTest::newRow("password only") << "password" << false;
    }
    void portalOpensByItselfForTheFirstScreen()
    {
        QFETCH(QString, mode);
        QFETCH(bool, opens);
        Fixture f;
        {
            // The inner block releases the mutex before the test waits for a reply, since the
            // server may need the same state to answer.
            QMutexLocker lock(&f.state().mutex);
            f.state().authMode = mode == u"both" ? dev::DevAuthMode::both : dev::DevAuthMode::password;
        }
        // Set before the screens object is made, because that takes its own copy of the services
        // and later changes here would not reach it.
        f.modelServices.opensPortal = true;
        OnboardingScreens screens(f.modelServices);
        QObject owner;
        OnboardingModel *first = screens.onboarding(&owner);
        // The sheet cannot open yet: whether a portal is offered is known only once the mode has
        // arrived.
        QVERIFY(!first->showSSO());
        waitForTask(first->fetchAuthMode());
        QCOMPARE(first->showSSO(), opens);
        first->closePortal();
        waitForTask(first->fetchAuthMode()); // the screen appears again: the sheet stays closed
        QVERIFY(!first->showSSO());
        // The same screens object makes this model after its flag was spent, so fetching the mode
        // opens nothing, even where both ways are offered.
        OnboardingModel *second = screens.onboarding(&owner);
        waitForTask(second->fetchAuthMode());
        QVERIFY(!second->showSSO());
    }

    void optIns_data()
    {
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<AuthorizationStatus>("status");
        QTest::addColumn<int>("permissionRequests");
        QTest::addColumn<int>("locationRequests");
        // The two requests follow different rules. The notification request follows its switch,
        // while the location request follows the status: it is made here although sharing is off,
        // and not in the last row although sharing is on.
        QTest::newRow("defaults, never asked")
            << false << true << AuthorizationStatus::NotDetermined << 1 << 1;
        QTest::newRow("both off, denied before") << false << false << AuthorizationStatus::Denied << 0 << 0;
        QTest::newRow("share on, allowed before")
            << true << false << AuthorizationStatus::AuthorizedWhenInUse << 0 << 0;
    }
    void optIns()
    {
        QFETCH(bool, share);
        QFETCH(bool, notifications);
        QFETCH(AuthorizationStatus, status);
        QFETCH(int, permissionRequests);
        QFETCH(int, locationRequests);
        Fixture f;
        f.api->setToken(f.state().issueToken(QStringLiteral("u-grace")));
        f.location.status = status;
        // With a token held, one step leads from the welcome screen to the opt-ins, past the form.
        f.model->advance();
        QCOMPARE(f.model->step(), Step::OptIns);
        QVERIFY(!f.model->shareWithFriends());
        QVERIFY(f.model->notifications());
        f.model->setShareWithFriends(share);
        f.model->setNotifications(notifications);
        // Stored as the opposite first, so the later comparison proves that advance() wrote the
        // setting: in the first row it is false here and true afterwards.
        f.settings->setNotificationsEnabled(!notifications);
        f.model->advance();
        QCOMPARE(f.model->step(), Step::Avatar);
        // Exactly one assignment is expected, also when the choice is false, so declining is
        // passed on explicitly.
        QCOMPARE(f.sharing->assigned, QList<bool> { share });
        QCOMPARE(f.settings->notificationsEnabled(), notifications);
        QCOMPARE(f.permissionRequests, permissionRequests);
        QCOMPARE(f.location.requests, locationRequests);
        QCOMPARE(f.model->primaryLabel(), QStringLiteral("Done"));
    }

    // "Done" saves the onboarded flag (and the avatar) and ends the onboarding; a failed save
    // ends it too, with the text kept for the shell.
    void avatarDone_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("server error") << true;
    }
    void avatarDone()
    {
        QFETCH(bool, fails);
        Fixture f;
        f.api->setToken(f.state().issueToken(QStringLiteral("u-grace")));
        f.model->advance();
        f.model->advance();
        QCOMPARE(f.model->step(), Step::Avatar);
        // The fault is switched on only after the earlier steps, so the save is what meets the
        // error.
        if (fails) {
            dev::DevFaults faults;
            faults.errorStatus = 500;
            f.server.server().setFaults(faults);
        }
        waitForTask(f.model->saveAvatar());
        // The app counts as onboarded in both rows, while the server's flag, read at the end, is
        // set only if the save went through. A failing server thus does not trap the user on the
        // last step.
        QVERIFY(f.app->isOnboarded());
        QCOMPARE(f.feedback.log(), QStringList { fails ? "notify error" : "notify success" });
        QCOMPARE(f.model->avatarFailureText().startsWith(u"Couldn't save your avatar ("), fails);
        // Declared after the fixture, so the lock is released before the fixture takes the server
        // down.
        QMutexLocker lock(&f.state().mutex);
        QCOMPARE(f.state().users.value("u-grace").profile.value("onboarded").toBool(), !fails);
    }

    // "Done" saves what the avatar step's editor holds: a preset's record, or a picked photo
    // uploaded before the profile update, whose address the app's profile then carries.
    void avatarDoneSavesTheEditor_data()
    {
        QTest::addColumn<bool>("photo");
        QTest::newRow("preset jo") << false;
        QTest::newRow("picked photo") << true;
    }
    void avatarDoneSavesTheEditor()
    {
        QFETCH(bool, photo);
        Fixture f;
        f.api->setToken(f.state().issueToken(QStringLiteral("u-grace")));
        // Loads the profile first, so the check that the editor starts in "builder" mode shows it
        // was not filled from that profile.
        waitForTask(f.app->refreshMe());
        f.model->advance();
        f.model->advance();
        AvatarEditorState &avatar = *f.model->avatar();
        QCOMPARE(avatar.mode(), QStringLiteral("builder")); // built empty, not from the profile
        avatar.setMode(QStringLiteral("preset"));
        avatar.setPresetId(QStringLiteral("jo"));
        // The photo is added on top of the chosen preset, so this row expects both: one upload,
        // and "jo" still in the saved record.
        if (photo) {
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            // The reader returns a finished future with the drawn image, so "picked.jpg" need not
            // exist on disk.
            avatar.setPhotoReader([image](const QString &) { return QtFuture::makeReadyFuture(image); });
            avatar.setPhotoSource(QStringLiteral("picked.jpg"));
            // Gives the event loop one turn, so that the image can reach the editor before it is
            // checked.
            QCoreApplication::processEvents();
            QVERIFY(avatar.hasPhotoImage());
        }
        waitForTask(f.model->saveAvatar());
        QVERIFY(f.app->isOnboarded());
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/me/photo")), photo ? 1 : 0);
        {
            QMutexLocker lock(&f.state().mutex);
            const QJsonObject profile = f.state().users.value("u-grace").profile;
            QVERIFY(profile.value("onboarded").toBool());
            QCOMPARE(profile.value("avatar").toObject().value("preset_id").toString(), QStringLiteral("jo"));
        }
        // Read from the app without another refresh, so the save itself must have brought the
        // app's profile up to date.
        QCOMPARE(f.app->me()->avatar->presetId, std::optional(QStringLiteral("jo")));
        QCOMPARE(f.app->me()->photoUrl.has_value(), photo);
    }
};

// Sets up a QCoreApplication: the tests need an event loop for the network and the tasks but no
// display, and QImage works without one.
QTEST_GUILESS_MAIN(TestOnboardingModel)
#include "tst_onboardingmodel.moc"
