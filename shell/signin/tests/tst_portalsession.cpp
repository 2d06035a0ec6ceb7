// SPDX-License-Identifier: MIT
// The portal session against the dev server's portal over loopback: the direct route's probe
// and refresh, the hand-over, the portal's cookies across restarts, clearing and sign-out.
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "shell/signin/portalcookiejar.h"
#include "shell/signin/portalcookiestore.h"
#include "shell/signin/portalsession.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace qvn;
using Reachability = SSODirectRoute::Reachability;

namespace {

const QString kAccount = QString::fromLatin1(PortalCookieStore::kAccount);

// Builds a cookie for the root path with the value "v-" plus its name. Expiry is in seconds since
// the epoch, the unit ManualClock uses, so tests can write now + 60; without it the result is a
// session cookie.
QNetworkCookie cookie(
    const QByteArray &name, const QString &domain, std::optional<double> expires = std::nullopt)
{
    QNetworkCookie made(name, "v-" + name);
    made.setDomain(domain);
    made.setPath(QStringLiteral("/"));
    // QDateTime counts milliseconds, hence the factor 1000. Leaving the date unset is what makes a
    // QNetworkCookie a session cookie.
    if (expires)
        made.setExpirationDate(QDateTime::fromMSecsSinceEpoch(qint64(*expires * 1000), Qt::UTC));
    return made;
}

// Sorted, so comparisons do not depend on the order in which the jar keeps its cookies. Expected
// lists must be written in sorted order too.
QStringList names(const QList<QNetworkCookie> &cookies)
{
    QStringList out;
    for (const QNetworkCookie &c : cookies)
        out << QString::fromUtf8(c.name());
    out.sort();
    return out;
}

/// A keychain that notes, for each write of the portal's cookies, the value of the cookie
/// "sid" it held and whether the write ran off the main thread.
class RecordingKeychain final : public MemoryKeychainStore
{
public:
    // Looks into the data before passing it on unchanged, so the store behaves like its base
    // class. Data that is not a JSON array yields no records, and a write without "sid" leaves no
    // trace in the list.
    KeychainResult<void> write(
        const QByteArray &data, const QString &account, KeychainAccessibility accessible) override
    {
        if (account == kAccount) {
            // Writes come from another thread while the test reads from the main one, so both
            // fields are touched only under this mutex. It is released before the base class
            // stores the data.
            QMutexLocker lock(&m_mutex);
            const QJsonArray records = QJsonDocument::fromJson(data).array();
            for (const QJsonValue &record : records) {
                const QJsonObject object = record.toObject();
                if (object.value(QStringLiteral("name")).toString() == u"sid")
                    m_sidValues.append(object.value(QStringLiteral("value")).toString());
            }
            // Once set it stays set, so one write on the main thread is enough to fail the check
            // at the end of the test.
            m_onMainThread = m_onMainThread || QThread::currentThread() == qApp->thread();
        }
        return MemoryKeychainStore::write(data, account, accessible);
    }
    [[nodiscard]] QStringList sidValues() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sidValues;
    }
    [[nodiscard]] bool anyOnMainThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_onMainThread;
    }

private:
    // Mutable because the const getters have to lock it as well.
    mutable QMutex m_mutex;
    QStringList m_sidValues;
    bool m_onMainThread = false;
};

/// A network manager that notes the URL of every request it is asked to send.
class RecordingNetwork final : public QNetworkAccessManager
{
public:
    QList<QUrl> requested;

protected:
    // QNetworkAccessManager passes get, post and its other calls through here. The URL is noted
    // before sending, so a request that later fails is counted too.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        requested.append(request.url());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

/// One run of the app's portal side: settings, keychain and clock outlive the client and the
/// session, so a second run on them is a restart.
struct Device
{
    // Declared before the settings so that it is destroyed after them: the directory must still
    // exist when AppSettings lets go of its file.
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    // Shared, because each Run hands it on to its PortalSession. A test that wants another kind of
    // store has to replace it before it builds the Run.
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    // Time in seconds that moves only when a test advances it, so expiry, write delay and probe
    // timeout need no real waiting.
    ManualClock clock { 1.8e9 };
    // What the browser's cookie store would return when the session asks for it.
    QList<QNetworkCookie> webCookies;
    bool webDataCleared = false; ///< the browser was told to forget everything

    Device() { settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini"))); }
};

// Holds a client and the portal session installed on it. The callbacks keep a reference to the
// Device, so the Device must be declared first and outlive the Run.
struct Run
{
    std::unique_ptr<APIClient> api;
    std::unique_ptr<PortalSession> portal;

    Run(Device &device, const QUrl &base, const QStringList &siblings = {},
        QNetworkAccessManager *probeNetwork = nullptr)
    {
        AppConfig config;
        config.baseURL = base;
        config.directRouteHosts = siblings;
        api = std::make_unique<APIClient>(config);
        // The callbacks read and set the Device when they are called, not now. That is why tests
        // can fill webCookies after the Run is built and still see those cookies adopted.
        PortalSession::Services services { device.settings.get(), device.keychain, &device.clock,
            probeNetwork, [&device] { return device.webCookies; },
            [&device] { device.webDataCleared = true; } };
        portal = std::make_unique<PortalSession>(services);
        // Cookies kept by an earlier run are back in the jar once this returns, so anything a
        // restart should find must be in the settings and the keychain before the Run is built.
        portal->install(*api);
    }
    ~Run()
    {
        portal.reset(); // before the client whose manager holds its jar
        api.reset();
    }
    [[nodiscard]] QList<QNetworkCookie> jar() const { return portal->cookieJar()->cookies(); }
};

/// The dev server with its portal's listeners open; returns the direct route's base URL.
QString openPortal(dev::DevServerThread &server, dev::DevPortalSwitches switches = {})
{
    dev::DevPortal &portal = server.server().portal();
    // Set before start() so the listeners never answer with other switches than the caller asked
    // for.
    portal.setSwitches(switches);
    bool started = false;
    // The portal lives on the server's thread, so it has to be started there. The blocking
    // connection waits for the result, which also keeps the captured local variables alive; called
    // from the server's own thread it would deadlock.
    QMetaObject::invokeMethod(
        &portal, [&] { started = portal.start(); }, Qt::BlockingQueuedConnection);
    // QVERIFY returns without a value and so cannot be used in a function that returns a string;
    // qFatal ends the whole run instead.
    if (!started)
        qFatal("portal listeners did not open");
    // The port is asked for only after the listeners are open.
    return QStringLiteral("http://127.0.0.1:%1").arg(portal.directPort());
}

// Reads the present switches and changes one field, so a portal put in front stays in front.
void setHealth(dev::DevServerThread &server, dev::DevHealth health)
{
    auto switches = server.server().portal().switches();
    switches.health = health;
    server.server().portal().setSwitches(switches);
}

// Uses a token the dev server itself issued, so a later call to /api/me with it is answered for
// userId. The state is shared with the server's thread and must be locked while the token is made.
SSOSessionDTO sessionFor(dev::DevServerThread &server, const QString &userId)
{
    auto &state = server.server().state();
    QMutexLocker lock(&state.mutex);
    return SSOSessionDTO { state.issueToken(userId), userId, QStringLiteral("ada"), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, true, QStringLiteral("password") };
}

} // namespace

// Nearly every test follows one path: start the dev server, open its portal, build a Device and a
// Run on it, drive the PortalSession, then compare what the client, settings, keychain and jar
// hold with what the server counted. The counts matter as much as the results, since they show
// which route a request took and that no extra request was made. Where no server is needed, the
// base is a loopback address that nothing has to answer.
class TestPortalSession : public QObject
{
    Q_OBJECT
private slots:
    // Only a 200 with a JSON object counts as reachable. The array and the HTML page also come
    // with 200, so status alone is not enough; a page put in front of the API could answer that
    // way.
    void probe_data()
    {
        QTest::addColumn<dev::DevHealth>("health");
        QTest::addColumn<Reachability>("outcome");
        QTest::newRow("200 {}") << dev::DevHealth::object << Reachability::Reachable;
        QTest::newRow("200 []") << dev::DevHealth::array << Reachability::Unreachable;
        QTest::newRow("200 HTML") << dev::DevHealth::html << Reachability::Unreachable;
        QTest::newRow("204") << dev::DevHealth::noContent << Reachability::Unreachable;
        QTest::newRow("refused") << dev::DevHealth::down << Reachability::Unreachable;
    }
    void probe()
    {
        QFETCH(dev::DevHealth, health);
        QFETCH(Reachability, outcome);
        dev::DevServerThread server;
        const QString direct = openPortal(server);
        setHealth(server, health);
        // setHealth has only changed the switch so far. The blocking call makes sure the listener
        // is really closed before the probe starts, otherwise the probe could still connect.
        if (health == dev::DevHealth::down) {
            // Closing the listener happens on the server's thread, through the switch.
            QMetaObject::invokeMethod(
                &server.server().portal(),
                [&] {
                    dev::DevRequest request;
                    request.method = "POST";
                    request.path = QStringLiteral("/__dev/portal");
                    request.body = R"({"health":"down"})";
                    request.headers.insert("content-type", "application/json");
                    // The switch is an admin request, so it carries the server's own secret; the
                    // header name is inserted in lower case like the content type above.
                    request.headers.insert(
                        QByteArray(dev::kAdminSecretHeader).toLower(), server.adminSecret());
                    (void)server.server().serveUngated(request);
                },
                Qt::BlockingQueuedConnection);
        }
        Device device;
        Run run(device, server.baseURL());
        run.portal->directRoute().storeDirectRoute(direct);
        waitForTask(run.portal->probeDirectRoute());
        QCOMPARE(run.portal->directRoute().reachability(), outcome);
        // The route can be stored and still not be usable: usableBaseURL() gives a value only
        // after a probe has found it reachable.
        QCOMPARE(run.portal->directRoute().usableBaseURL().has_value(), outcome == Reachability::Reachable);
    }

    // The server accepts the request and never answers, so only the timeout can end the probe. The
    // clock is moved to 3.9 seconds, where it must still run, then to 4.1, where it must have
    // given up.
    void heldProbeEndsAtFourSecondsOfSilence()
    {
        dev::DevServerThread server;
        const QString direct = openPortal(server);
        setHealth(server, dev::DevHealth::held);
        Device device;
        Run run(device, server.baseURL());
        run.portal->directRoute().storeDirectRoute(direct);
        // Starts from Reachable so that the final Unreachable can only come from the timeout and
        // not from a value that was there before.
        run.portal->directRoute().setReachability(Reachability::Reachable);
        bool done = false;
        // The coroutine takes its objects as parameters and captures nothing: the closure is a
        // temporary that is gone after this statement, while parameters live on in the coroutine's
        // frame. Both references point to locals that outlast the task.
        auto probing = [](PortalSession &portal, bool &flag) -> QCoro::Task<void> {
            co_await portal.probeDirectRoute();
            flag = true;
        }(*run.portal, done);
        // The clock may be advanced only once the request has reached the server; before that the
        // silence being measured might not have begun.
        QTRY_COMPARE(server.server().portal().directRequests(QStringLiteral("/api/health")), 1);
        device.clock.advance(3.9);
        // Gives a probe that ended too early the chance to set the flag, so that the check below
        // means something.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        device.clock.advance(0.2);
        QTRY_VERIFY(done);
        QCOMPARE(run.portal->directRoute().reachability(), Reachability::Unreachable);
    }

    // The counts trace the steps. In "does not answer" the first probe fails, the mode is asked
    // once, its answer names the same route and that is probed again: two probes, one mode
    // request, and the address is kept though it still does not answer.
    void refresh_data()
    {
        QTest::addColumn<dev::DevHealth>("health");
        QTest::addColumn<bool>("portalInFront");
        QTest::addColumn<bool>("serverNamesRoute");
        QTest::addColumn<int>("probes");
        QTest::addColumn<int>("modeRequests");
        QTest::addColumn<bool>("urlKept");
        // A route that answers is probed once; the server is not asked.
        QTest::newRow("answers") << dev::DevHealth::object << false << true << 1 << 0 << true;
        // One that does not: the mode is asked, the route from its answer probed again.
        QTest::newRow("does not answer") << dev::DevHealth::array << false << true << 2 << 1 << true;
        // The server names no route any more: it is forgotten, nothing left to probe.
        QTest::newRow("server names none") << dev::DevHealth::array << false << false << 1 << 1 << false;
        // The portal answers the mode request: the stored route stays as it was.
        QTest::newRow("mode intercepted") << dev::DevHealth::array << true << false << 2 << 1 << true;
    }
    void refresh()
    {
        QFETCH(dev::DevHealth, health);
        QFETCH(bool, portalInFront);
        QFETCH(bool, serverNamesRoute);
        QFETCH(int, probes);
        QFETCH(int, modeRequests);
        QFETCH(bool, urlKept);
        dev::DevServerThread server;
        dev::DevPortalSwitches switches;
        switches.health = health;
        // With the portal in front, the mode request meets the portal's answer instead of the
        // API's. That must not be read as "the server names no route".
        switches.inFront = portalInFront;
        const QString direct = openPortal(server, switches);
        {
            auto &state = server.server().state();
            QMutexLocker lock(&state.mutex);
            state.authMode = dev::DevAuthMode::both;
            // An empty text makes the server name no route, although its listener stays open and
            // the client still has the address stored.
            state.directBaseUrl = serverNamesRoute ? direct : QString();
        }
        Device device;
        Run run(device, server.baseURL());
        // The stored route is what gives the refresh something to do; the next test leaves it out
        // and expects no request.
        run.portal->directRoute().storeDirectRoute(direct);
        waitForTask(run.portal->refreshDirectRouteReachability(*run.api));
        QCOMPARE(server.server().portal().directRequests(QStringLiteral("/api/health")), probes);
        QCOMPARE(server.requests(QStringLiteral("/api/auth/mode")), modeRequests);
        // Looks at the stored address, not at reachability: a route that fails its probe is still
        // kept for a later try.
        QCOMPARE(run.portal->directRoute().ssoDirectBaseURL().has_value(), urlKept);
    }

    // Without a portal session and without a stored route, the refresh must neither ask the server
    // nor mark a session as active.
    void refreshDoesNothingWithoutPortalSession()
    {
        dev::DevServerThread server;
        openPortal(server);
        Device device;
        Run run(device, server.baseURL());
        waitForTask(run.portal->refreshDirectRouteReachability(*run.api));
        QCOMPARE(server.requests(QStringLiteral("/api/auth/mode")), 0);
        QVERIFY(!device.settings->ssoActive());
    }

    void handOverThenRequestsTakeTheDirectRoute()
    {
        dev::DevServerThread server;
        const QString direct = openPortal(server);
        Device device;
        Run run(device, server.baseURL());
        device.webCookies = { cookie(dev::DevPortal::kCookieName, QStringLiteral("127.0.0.1")) };
        // The route is named with a trailing slash on purpose. It is stored without one, as the
        // comparison with direct below shows, so that paths can be appended without doubling the
        // slash.
        AuthModeDTO mode { QStringLiteral("proxy-headers"), QStringList { QStringLiteral("proxy-headers") },
            std::nullopt, direct + QStringLiteral("/"), false };
        const SSOSessionDTO session = sessionFor(server, QStringLiteral("u-ada"));
        waitForTask(run.portal->adoptSSOSession(session, mode, *run.api));
        QCOMPARE(run.api->token(), session.token);
        // The token has to be in the keychain as well as in the client, so that it is there after
        // a restart.
        QCOMPARE(device.keychain->read(QString::fromLatin1(APIClient::kTokenAccount)).value(),
            session.token.toUtf8());
        QVERIFY(device.settings->ssoActive());
        QCOMPARE(device.settings->value(QLatin1String(AppSettings::kSsoDirectBaseURL)).toString(), direct);
        // Adopting the session also probes the route it was given, so the route is usable as soon
        // as the task ends and the next call can take it.
        QCOMPARE(run.portal->directRoute().reachability(), Reachability::Reachable);
        QCOMPARE(names(run.jar()), QStringList { dev::DevPortal::kCookieName });
        (void)waitForTask(run.api->me());
        // The two counters belong to different listeners: one request on the direct port and none
        // on the base address show that the call was moved, not sent twice.
        QCOMPARE(server.server().portal().directRequests(QStringLiteral("/api/me")), 1);
        QCOMPARE(server.requests(QStringLiteral("/api/me")), 0);
    }

    // A direct route is taken only if its host is the base URL's host or a configured sibling.
    // Requests on it carry the session token, so a host the server merely names must not receive
    // them.
    void directRouteOnlyToTrustedHosts_data()
    {
        QTest::addColumn<QString>("named"); // "%1": the dev portal's direct port
        QTest::addColumn<QStringList>("siblings");
        QTest::addColumn<QString>("keptFromEarlierRun");
        QTest::addColumn<bool>("taken");
        QTest::newRow("base host") << "http://127.0.0.1:%1" << QStringList() << QString() << true;
        QTest::newRow("configured sibling")
            << "http://localhost:%1" << QStringList { "localhost" } << QString() << true;
        QTest::newRow("foreign host") << "https://direct.example" << QStringList() << QString() << false;
        // Here the server names nothing; the foreign address comes from the settings of an earlier
        // run and has to be dropped by the same host rule.
        QTest::newRow("stored foreign route at start")
            << QString() << QStringList() << "https://direct.example" << false;
    }
    void directRouteOnlyToTrustedHosts()
    {
        QFETCH(QString, named);
        QFETCH(QStringList, siblings);
        QFETCH(QString, keptFromEarlierRun);
        QFETCH(bool, taken);
        dev::DevServerThread server;
        openPortal(server);
        // The foreign address has no %1, so arg() returns it unchanged; the empty one is kept away
        // from arg() altogether.
        const QString direct = named.isEmpty() ? QString() : named.arg(server.server().portal().directPort());
        {
            auto &state = server.server().state();
            QMutexLocker lock(&state.mutex);
            state.authMode = dev::DevAuthMode::both;
            state.directBaseUrl = direct;
        }
        Device device;
        // Leaves the settings as an earlier portal session would, before the Run reads them. It is
        // also why the refresh asks the server in rows that have no stored route.
        device.settings->setSsoActive(true);
        if (!keptFromEarlierRun.isEmpty())
            device.settings->setValue(QLatin1String(AppSettings::kSsoDirectBaseURL), keptFromEarlierRun);
        // Declared before the Run so that it outlives the session that sends its probes through
        // it.
        RecordingNetwork probeNetwork;
        Run run(device, server.baseURL(), siblings, &probeNetwork);
        run.api->setToken(sessionFor(server, QStringLiteral("u-ada")).token);
        // What the start of the services does, then a call that carries the token.
        waitForTask(run.portal->refreshDirectRouteReachability(*run.api));
        QCOMPARE(waitForTask(run.api->me()).id, QStringLiteral("u-ada"));

        // A refused route must not stay in the settings either, or the next start would meet it
        // again.
        QCOMPARE(device.settings->value(QLatin1String(AppSettings::kSsoDirectBaseURL)).toString(),
            taken ? direct : QString());
        const int directCalls = server.server().portal().directRequests(QStringLiteral("/api/me"));
        QCOMPARE(directCalls, taken ? 1 : 0);
        QCOMPARE(server.requests(QStringLiteral("/api/me")), taken ? 0 : 1);
        // Not even a probe may go to the foreign host; checking only where /api/me went would miss
        // that.
        for (const QUrl &url : std::as_const(probeNetwork.requested))
            QVERIFY2(url.host() != u"direct.example", qPrintable(url.toString()));
        // An accepted route is probed once, after the server has named it, since nothing was
        // stored before. A refused one is never probed.
        QCOMPARE(probeNetwork.requested.size(), taken ? 1 : 0);
        QCOMPARE(run.portal->directRoute().usableBaseURL().has_value(), taken);
    }

    // Both rows stand for a hand-over that says nothing about the direct route: the mode is
    // missing, or it is the record used when only the portal is known. They must lead to the same
    // result.
    void handOverWithoutModeLearnsTheRouteAgain_data()
    {
        QTest::addColumn<bool>("portalOnlyRecord");
        QTest::newRow("no mode") << false;
        QTest::newRow("portal-only record") << true;
    }
    void handOverWithoutModeLearnsTheRouteAgain()
    {
        QFETCH(bool, portalOnlyRecord);
        dev::DevServerThread server;
        const QString direct = openPortal(server);
        {
            auto &state = server.server().state();
            QMutexLocker lock(&state.mutex);
            // No direct address is set in the server's state, so asking it again brings no route
            // back.
            state.authMode = dev::DevAuthMode::password;
        }
        Device device;
        Run run(device, server.baseURL());
        // A route left from before the hand-over. It may belong to an earlier session, so it must
        // not outlive a hand-over that does not name it.
        run.portal->directRoute().storeDirectRoute(direct);
        std::optional<AuthModeDTO> mode;
        if (portalOnlyRecord)
            mode = AuthModeDTO::portalOnlyRecord();
        waitForTask(run.portal->adoptSSOSession(sessionFor(server, QStringLiteral("u-ada")), mode, *run.api));
        // The stored route is gone and the server, asked again, names none.
        QCOMPARE(server.requests(QStringLiteral("/api/auth/mode")), 1);
        QVERIFY(!device.settings->contains(QLatin1String(AppSettings::kSsoDirectBaseURL)));
        // Unknown and not Unreachable: with no route left there was nothing to probe.
        QCOMPARE(run.portal->directRoute().reachability(), Reachability::Unknown);
    }

    // Cookies are kept by the host of the base URL, and this base has none, so the browser's
    // cookie matches nothing. The session itself must still be adopted.
    void handOverUnderHostlessBaseKeepsNoCookies()
    {
        Device device;
        Run run(device, QUrl(QStringLiteral("file:///nowhere")));
        device.webCookies = { cookie("sid", QStringLiteral("127.0.0.1")) };
        const SSOSessionDTO session { QStringLiteral("tok"), QStringLiteral("u"), QStringLiteral("n"), {}, {},
            {}, {}, true, QStringLiteral("password") };
        waitForTask(run.portal->adoptSSOSession(session, std::nullopt, *run.api));
        QCOMPARE(run.api->token(), QStringLiteral("tok"));
        QVERIFY(run.jar().isEmpty());
        // The read succeeds and its value is an empty optional, which means there is no item; a
        // failed read would be something else.
        QVERIFY(!device.keychain->read(kAccount).value());
        QVERIFY(device.settings->ssoActive());
    }

    // The first run adopts the browser's cookies and writes them to the keychain; the second, on
    // the same Device, must get them back without the browser and pass the portal with them.
    void cookiesOutliveTheProcess()
    {
        dev::DevServerThread server;
        openPortal(server, dev::DevPortalSwitches { true });
        Device device;
        const double now = device.clock.now();
        const QString portalCookie = server.server().portal().giveCookie(QStringLiteral("u-ada"));
        // This cookie carries the value the portal gave out, because the last request has to get
        // past the portal. It has no expiry date, and it must survive the restart all the same.
        QNetworkCookie valid(dev::DevPortal::kCookieName, portalCookie.toLatin1());
        valid.setDomain(QStringLiteral("127.0.0.1"));
        valid.setPath(QStringLiteral("/"));
        valid.setHttpOnly(true);
        // The dates are set against the 120 seconds advanced below: "stale" ends after 60 and must
        // be gone, "lasting" ends after 3600 and must remain. The leading dot makes the latter a
        // domain cookie, and "tracker" belongs to a host that must not be kept at all.
        device.webCookies = { valid, cookie("lasting", QStringLiteral(".127.0.0.1"), now + 3600),
            cookie("stale", QStringLiteral("127.0.0.1"), now + 60),
            cookie("tracker", QStringLiteral("tracker.example")) };
        {
            // The block ends the first run, session before client, so nothing held in memory can
            // reach the second.
            Run first(device, server.baseURL());
            waitForTask(first.portal->adoptSSOSession(
                sessionFor(server, QStringLiteral("u-ada")), std::nullopt, *first.api));
            QCOMPARE(names(first.jar()), (QStringList { "lasting", dev::DevPortal::kCookieName, "stale" }));
            // Searches the raw bytes, so the foreign cookie would be found wherever in the item it
            // was written.
            QVERIFY(!device.keychain->read(kAccount).value()->contains("tracker"));
        }
        device.clock.advance(120); // "stale" has expired
        Run second(device, server.baseURL());
        QCOMPARE(names(second.jar()), (QStringList { "lasting", dev::DevPortal::kCookieName }));
        // The restored cookie passes the portal.
        second.api->setToken(sessionFor(server, QStringLiteral("u-ada")).token);
        const MeDTO me = waitForTask(second.api->me());
        QCOMPARE(me.id, QStringLiteral("u-ada"));
    }

    // The first three items are broken in form: no JSON, an object where an array is expected, and
    // a record that lacks its value. The last is well formed, so only the failing store can keep
    // it from being restored.
    void unreadableItemRestoresNothing_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("not JSON") << QByteArray("sid=abc") << false;
        QTest::newRow("an object") << QByteArray(R"({"name":"sid"})") << false;
        QTest::newRow("a record without its value")
            << QByteArray(R"([{"name":"sid","domain":"127.0.0.1","path":"/","secure":false}])") << false;
        QTest::newRow("store fails") << QByteArray(
            R"([{"name":"sid","value":"v","domain":"127.0.0.1","path":"/","secure":false}])")
                                     << true;
    }
    void unreadableItemRestoresNothing()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, storeFails);
        Device device;
        device.settings->setSsoActive(true);
        (void)device.keychain->write(item, kAccount, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        // Has to be switched on before the Run is built, because that is when the cookies are
        // read.
        device.keychain->setFailReads(storeFails);
        Run run(device, QUrl(QStringLiteral("http://127.0.0.1:9")));
        QVERIFY(run.jar().isEmpty());
        device.keychain->setFailReads(false);
        // What cannot be read is neither deleted nor overwritten, so an item that was only out of
        // reach for a moment is still there for the next start.
        QCOMPARE(device.keychain->read(kAccount).value(), item);
    }

    void saveWithoutMatchingCookieKeepsTheItem()
    {
        Device device;
        const QByteArray earlier
            = R"([{"name":"sid","value":"v","domain":"127.0.0.1","path":"/","secure":false}])";
        (void)device.keychain->write(
            earlier, kAccount, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
        Run run(device, QUrl(QStringLiteral("http://127.0.0.1:9")));
        run.portal->cookieJar()->put(cookie("tracker", QStringLiteral("tracker.example")));
        run.portal->cookieStore().save(QStringLiteral("127.0.0.1"));
        // Advancing past the delay, flushing and waiting leave no write pending, so an unwanted
        // one would have reached the keychain before the comparison.
        device.clock.advance(PortalCookieStore::kWriteDelaySeconds);
        run.portal->cookieStore().flush();
        run.portal->cookieStore().waitForWrites();
        QCOMPARE(device.keychain->read(kAccount).value(), earlier);
    }

    void cookieWritesAreCoalesced_data()
    {
        // Steps: "sid=V" the portal sets sid to V; "same" an answer sets what the jar holds
        // already; "wait S" S seconds pass; "quit" the application is about to quit.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("written"); // sid in each keychain write, in order
        // The window opens with the first change and later ones do not extend it: a at 0, b at 1
        // and c at 4 seconds, then at 5 the jar is written once, holding c.
        QTest::newRow("changes within the window")
            << QStringList { "sid=a", "wait 1", "sid=b", "wait 3", "sid=c", "wait 1" } << QStringList { "c" };
        // Nothing flushes at the end of the steps, so a change that is 4.9 seconds old must not
        // have been written.
        QTest::newRow("not before the window closes")
            << QStringList { "sid=a", "wait 4.9" } << QStringList {};
        QTest::newRow("a change after the window")
            << QStringList { "sid=a", "wait 5", "sid=b", "wait 5" } << QStringList { "a", "b" };
        QTest::newRow("unchanged encoding")
            << QStringList { "sid=a", "wait 5", "same", "wait 5", "sid=a", "wait 5" } << QStringList { "a" };
        // When the window closes the jar is compared with what was last written, not with each
        // change in between. It holds a again, so no second write follows.
        QTest::newRow("changed and back")
            << QStringList { "sid=a", "wait 5", "sid=b", "sid=a", "wait 5" } << QStringList { "a" };
        // Quitting must not lose the change to b, whose window is still open, so it is written at
        // once; with nothing noted, the next row expects no extra write.
        QTest::newRow("quit flushes")
            << QStringList { "sid=a", "wait 5", "sid=b", "quit" } << QStringList { "a", "b" };
        QTest::newRow("quit with nothing noted")
            << QStringList { "sid=a", "wait 5", "quit" } << QStringList { "a" };
    }
    void cookieWritesAreCoalesced()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, written);
        Device device;
        // Kept under its own type so that the recorded values can be read later, and put into the
        // Device before the Run takes its copy of the pointer.
        auto keychain = std::make_shared<RecordingKeychain>();
        device.keychain = keychain;
        Run run(device, QUrl(QStringLiteral("http://127.0.0.1:9")));
        const QString host = QStringLiteral("127.0.0.1");
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(u"sid=")) {
                QNetworkCookie sid("sid", step.mid(4).toUtf8());
                sid.setDomain(host);
                sid.setPath(QStringLiteral("/"));
                run.portal->cookieJar()->put(sid);
                // Changing the jar alone writes nothing; save() notes the change and opens the
                // window. "same" calls it without touching the jar.
                run.portal->cookieStore().save(host);
            } else if (step == u"same") {
                run.portal->cookieStore().save(host);
            } else if (step.startsWith(u"wait ")) {
                // The text after "wait " is the number of seconds, so "wait 4.9" advances the
                // clock by 4.9.
                device.clock.advance(step.mid(5).toDouble());
            } else if (step == u"quit") {
                // aboutToQuit is a private signal and cannot be emitted from here directly.
                // Invoking it by name runs the connected slots without ending the application.
                QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
            }
        }
        // Writes run on another thread, so the recorded list is complete only after this. It waits
        // for writes already started and must not start one, or the 4.9 second row would fail.
        run.portal->cookieStore().waitForWrites();
        QCOMPARE(keychain->sidValues(), written);
        QVERIFY(!keychain->anyOnMainThread());
    }

    // Both cases empty the keychain item and remove the host's cookies from the jar; only a full
    // sign-out also tells the browser to forget its data.
    void clear_data()
    {
        QTest::addColumn<bool>("withWebData");
        QTest::newRow("session expired") << false;
        QTest::newRow("full sign-out") << true;
    }
    void clear()
    {
        QFETCH(bool, withWebData);
        Device device;
        Run run(device, QUrl(QStringLiteral("http://127.0.0.1:9")));
        device.webCookies = { cookie("sid", QStringLiteral("127.0.0.1")),
            cookie("other", QStringLiteral("other.example")) };
        run.portal->cookieStore().adoptWebViewCookies(QStringLiteral("127.0.0.1"), device.webCookies);
        // Adoption takes only the cookies that match the host, so "other" is put into the jar by
        // hand. It has to be there to show that clearing spares other hosts.
        run.portal->cookieJar()->put(device.webCookies.last());
        run.portal->clearCookies(QStringLiteral("127.0.0.1"), withWebData);
        QVERIFY(!device.keychain->read(kAccount).value());
        QCOMPARE(names(run.jar()), QStringList { "other" });
        QCOMPARE(device.webDataCleared, withWebData);
    }

    // Runs the sign-out through AppModel, as the app does, to check that the model reaches the
    // portal session and leaves nothing behind in client, keychain, jar or settings.
    void signOutLeavesNoPortalState()
    {
        dev::DevServerThread server;
        const QString direct = openPortal(server);
        Device device;
        // Done before the model is built, so that its sign-out and the checks below deal with the
        // same keychain.
        setKeychainStore(device.keychain);
        Run run(device, server.baseURL());
        RealtimeClient::Hooks hooks;
        // With no token and no address the realtime client has nothing to connect to, so it stays
        // out of this test.
        hooks.hasSessionToken = [] { return false; };
        hooks.webSocketUrl = [] { return QUrl(); };
        RealtimeClient realtime(hooks);
        RecordingFeedback feedback;
        AppServices services;
        // The Run owns the portal through its unique_ptr, so this pointer gets a deleter that does
        // nothing; the usual one would delete the session twice. It is valid only while the Run
        // lives.
        services.portal = std::shared_ptr<PortalControl>(run.portal.get(), [](PortalControl *) {});
        AppModel app(*run.api, *device.settings, realtime, feedback, services);
        device.webCookies = { cookie("sid", QStringLiteral("127.0.0.1")) };
        AuthModeDTO mode { QStringLiteral("proxy-headers"), QStringList { QStringLiteral("proxy-headers") },
            std::nullopt, direct, false };
        waitForTask(run.portal->adoptSSOSession(sessionFor(server, QStringLiteral("u-ada")), mode, *run.api));
        // Makes sure there is a usable route to lose; without it the checks after the sign-out
        // could pass on a session that never had one.
        QVERIFY(run.portal->directRoute().usableBaseURL());
        // Not waited for: all the checks below run right after the call, so the clearing has to be
        // finished when it returns.
        app.signOut(false);
        QVERIFY(!run.api->token());
        QVERIFY(!device.keychain->read(QString::fromLatin1(APIClient::kTokenAccount)).value());
        QVERIFY(!device.keychain->read(kAccount).value());
        QVERIFY(run.jar().isEmpty());
        // Asks whether the key exists, since a stored false would also read as signed out; the
        // sign-out has to remove the entry itself.
        QVERIFY(!device.settings->contains(QLatin1String(AppSettings::kSsoActive)));
        QVERIFY(!device.settings->contains(QLatin1String(AppSettings::kSsoDirectBaseURL)));
        QCOMPARE(run.portal->directRoute().reachability(), Reachability::Unknown);
        QVERIFY(!run.portal->directRoute().usableBaseURL());
        // This sign-out is the kind that leaves the browser's data alone, as in the first row of
        // clear().
        QVERIFY(!device.webDataCleared);
    }
};

// Provides a QCoreApplication without any GUI. The tests need one: for the event loop behind the
// network calls, for aboutToQuit, and for telling the main thread from others.
QTEST_GUILESS_MAIN(TestPortalSession)
#include "tst_portalsession.moc"
