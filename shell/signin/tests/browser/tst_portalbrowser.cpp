// SPDX-License-Identifier: MIT
// The portal sign-in in the real browser, against the dev server's portal on three loopback
// origins: the provider's form filled in the page, the session handed over, the portal's
// cookie in the client's jar and the keychain, the portal passed (also after a restart); an
// expired cookie leads to the renewal sheet and the services run again; forged messages from
// the provider's page, from a framed page and from a page that posts and at once leaves for
// the API are ignored; the browser stays on the portal's origins and opens no windows, and its
// bar follows it; the browser engine is not in the process before the first sheet opens; and
// a full sign-out makes the provider ask for the password again.
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "shell/signin/portalbrowserpath.h"
#include "shell/signin/portalcookiejar.h"
#include "shell/signin/portalmessage.h"
#include "shell/signin/portalscreens.h"
#include "shell/signin/portalsession.h"
#include "shell/signin/portalwebbridge.h"
#include "shell/signin/ssologincoordinator.h"
#include "tools/devserver/devserverthread.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Quorvane_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

using namespace qvn;

namespace {

constexpr int kBrowserMs = 60'000;

bool browserEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngineCore");
}

/// The command lines of this process's children, one string each (arguments joined by spaces).
QStringList childCommandLines()
{
    QStringList lines;
    const QString parent = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1) != parent.toLatin1())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly))
            lines.append(QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')));
    }
    return lines;
}

} // namespace

class TestPortalBrowser : public QObject
{
    Q_OBJECT

    dev::DevServerThread m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<AppSettings> m_settings;
    std::shared_ptr<MemoryKeychainStore> m_keychain = std::make_shared<MemoryKeychainStore>();
    ManualClock m_clock { 1.8e9 };
    RecordingFeedback m_feedback;
    // One run of the app: client, portal session, app model; remade for a restart.
    std::unique_ptr<APIClient> m_api;
    std::unique_ptr<PortalSession> m_portal;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<AppModel> m_app;
    std::unique_ptr<PortalScreens> m_screens;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;

    void startApp()
    {
        stopApp();
        AppConfig config;
        config.baseURL = m_server.baseURL();
        config.portalProviderOrigins = { QUrl(providerOrigin()) };
        m_api = std::make_unique<APIClient>(config);
        m_portal = std::make_unique<PortalSession>(
            PortalSession::Services { m_settings.get(), m_keychain, &m_clock, nullptr, {}, {} });
        m_portal->install(*m_api);
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.webSocketUrl = [] { return QUrl(); };
        m_realtime = std::make_unique<RealtimeClient>(hooks);
        AppServices services;
        services.portal = std::shared_ptr<PortalControl>(m_portal.get(), [](PortalControl *) {});
        m_app = std::make_unique<AppModel>(*m_api, *m_settings, *m_realtime, m_feedback, services);
        PortalSession *portal = m_portal.get();
        APIClient *api = m_api.get();
        m_screens = std::make_unique<PortalScreens>(
            *m_app, [portal, api](SSOSessionDTO session, std::optional<AuthModeDTO> mode) {
                return portal->adoptSSOSession(std::move(session), std::move(mode), *api);
            });
    }
    void stopApp()
    {
        m_window.reset();
        m_screens.reset();
        m_app.reset();
        m_realtime.reset();
        m_portal.reset();
        m_api.reset();
    }

    /// A window holding `qml` (one root item); the sheet inside has objectName "sheet".
    QQuickItem *show(const QByteArray &qml)
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 760);
        QQmlComponent component(m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/portalbrowser.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item)
            qFatal("%s", qPrintable(component.errorString()));
        item->setParentItem(m_window->contentItem());
        item->setParent(m_window.get());
        m_window->show();
        return item;
    }

    [[nodiscard]] QString providerOrigin()
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.server().portal().providerPort());
    }
    [[nodiscard]] QString apiHost() const
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_server.baseURL().port());
    }
    [[nodiscard]] QString providerHost()
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_server.server().portal().providerPort());
    }

    /// A portal sheet on its own, at the portal's page, the dev provider configured.
    QQuickItem *showSheet()
    {
        QQuickItem *sheet = show("import QtQuick\nimport Quorvane.SignIn\n"
                                 "SSOLoginSheet { objectName: 'sheet'; width: 390; height: 700 }");
        sheet->setProperty("providerOrigins", QStringList { providerOrigin() });
        sheet->setProperty("url", portalPageURL(m_server.baseURL()));
        return sheet;
    }

    /// The host the sheet's bar shows and whether it shows the lock.
    static QString shownHost(QQuickItem *sheet)
    {
        auto *host = sheet->findChild<QQuickItem *>(QStringLiteral("ssoHost"));
        return host && host->isVisible() ? host->property("text").toString() : QString();
    }
    static bool shownLock(QQuickItem *sheet)
    {
        auto *lock = sheet->findChild<QQuickItem *>(QStringLiteral("ssoLock"));
        return lock && lock->isVisible();
    }
    static QString shownRefusal(QQuickItem *sheet)
    {
        auto *pill = sheet->findChild<QQuickItem *>(QStringLiteral("ssoRefusal"));
        return pill && pill->isVisible() ? pill->property("message").toString() : QString();
    }

    /// Waits for the provider's form in the sheet's browser; the browser.
    QQuickItem *waitForProvider(QQuickItem *sheet)
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(sheet->property("browser").value<QQuickItem *>(), kBrowserMs); }();
        auto *browser = sheet->property("browser").value<QQuickItem *>();
        if (!browser)
            return nullptr;
        const QString provider = QStringLiteral(":%1/login").arg(m_server.server().portal().providerPort());
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(browser->property("currentUrl").toUrl().toString().contains(provider)
                    && sheet->property("pageLoaded").toBool(),
                kBrowserMs);
        }();
        return QTest::currentTestFailed() ? nullptr : browser;
    }

    /// Waits for the provider's form in the sheet's browser, then signs in there.
    void signInAtProvider(QQuickItem *sheet)
    {
        QQuickItem *browser = waitForProvider(sheet);
        QVERIFY(browser);
        QMetaObject::invokeMethod(browser, "runScript",
            Q_ARG(QVariant,
                QStringLiteral("document.getElementById('username').value = 'ada';"
                               "document.getElementById('password').value = 'tavrin-demo-2026';"
                               "document.getElementById('login').submit();")));
    }

    /// Opens a sheet on the portal page, whose portal cookies the server no longer takes, and
    /// waits for a session. With `passwordAsked` the provider must show its form, which is then
    /// filled in; without, the provider must send the browser back on its own.
    void signInAgain(bool passwordAsked)
    {
        dev::DevPortal &portal = m_server.server().portal();
        portal.expirePortalCookies();
        const int forms = portal.passwordForms();
        QQuickItem *root = show("import QtQuick\nimport Quorvane.SignIn\n"
                                "SSOLoginSheet { objectName: 'sheet'; width: 390; height: 700 }");
        // The provider may answer under either name (see fullSignOutMakesTheProviderAskAgain).
        root->setProperty("providerOrigins",
            QStringList {
                providerOrigin(), QStringLiteral("http://localhost:%1").arg(portal.providerPort()) });
        root->setProperty("url", portalPageURL(m_server.baseURL()));
        auto *coordinator = root->property("coordinator").value<SSOLoginCoordinator *>();
        QVERIFY(coordinator);
        QSignalSpy delivered(coordinator, &SSOLoginCoordinator::sessionDelivered);
        if (passwordAsked) {
            QTRY_COMPARE_WITH_TIMEOUT(portal.passwordForms(), forms + 1, kBrowserMs);
            signInAtProvider(root);
        }
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, kBrowserMs);
        QCOMPARE(portal.passwordForms(), forms + (passwordAsked ? 1 : 0));
        const auto session = coordinator->takeSession();
        QVERIFY(session);
        QCOMPARE(session->userId, QStringLiteral("u-ada"));
    }

    [[nodiscard]] bool jarHoldsPortalCookie() const
    {
        for (const QNetworkCookie &cookie : m_portal->cookieJar()->cookies()) {
            if (cookie.name() == dev::DevPortal::kCookieName)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        setKeychainStore(m_keychain);
        m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings.ini")));
        dev::DevPortal &portal = m_server.server().portal();
        bool started = false;
        QMetaObject::invokeMethod(
            &portal, [&] { started = portal.start(); }, Qt::BlockingQueuedConnection);
        QVERIFY(started);
        portal.setSwitches(dev::DevPortalSwitches { true });
        m_engine = new QQmlEngine(this);
        addPortalBrowserImportPath(*m_engine);
        QVERIFY2(!portalBrowserImportPath().isEmpty(), "the browser plugin is built beside the test");
        startApp();
    }

    // A failed test leaves no switch of the portal for the next one.
    void cleanup() { m_server.server().portal().setSwitches(dev::DevPortalSwitches { true }); }

    void cleanupTestCase()
    {
        stopApp();
        delete m_engine;
        m_engine = nullptr;
    }

    void engineLoadsOnlyWithTheFirstSheet()
    {
        QVERIFY(!browserEngineMapped());
        QQuickItem *root
            = show("import QtQuick\nimport Quorvane.SignIn\n"
                   "Item { anchors.fill: parent\n"
                   "  SSOLoginSheet { objectName: 'sheet'; anchors.fill: parent; visible: false } }");
        auto *sheet = root->findChild<QQuickItem *>(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QCoreApplication::processEvents();
        QVERIFY(!browserEngineMapped());
        sheet->setProperty("providerOrigins", QStringList { providerOrigin() });
        sheet->setProperty("url", portalPageURL(m_server.baseURL()));
        sheet->setVisible(true);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("browser").value<QQuickItem *>(), kBrowserMs);
        QVERIFY(browserEngineMapped());
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("pageLoaded").toBool(), kBrowserMs);
        // The engine started one helper for its renderers and none for unsandboxed utilities,
        // which the first open would wait for as well.
        const QStringList helpers = childCommandLines().filter(QStringLiteral("--type=zygote"));
        QVERIFY2(helpers.size() == 1, qPrintable(helpers.join(u'\n')));
        QVERIFY2(!helpers.constFirst().contains(QStringLiteral("--no-zygote-sandbox")),
            qPrintable(helpers.constFirst()));
        // The page's settings hold (they are set after the view's profile).
        auto *view = sheet->findChild<QObject *>(QStringLiteral("portalWebView"));
        QVERIFY(view);
        auto *settings = view->property("settings").value<QObject *>();
        QVERIFY(settings);
        QCOMPARE(settings->property("javascriptCanOpenWindows").toBool(), false);
        QCOMPARE(settings->property("localContentCanAccessRemoteUrls").toBool(), false);
    }

    void signInThroughTheProvider()
    {
        // The portal stands in front: nothing passes without its cookie.
        QVERIFY(waitForTask(m_api->fetchAuthMode()).portalOnly);
        QQuickItem *root = showSheet();
        auto *coordinator = root->property("coordinator").value<SSOLoginCoordinator *>();
        QVERIFY(coordinator);
        QSignalSpy delivered(coordinator, &SSOLoginCoordinator::sessionDelivered);
        QSignalSpy failed(coordinator, &SSOLoginCoordinator::failed);
        // The bar follows the browser: the provider's host, then the API's; no lock over http.
        waitForProvider(root);
        QTRY_COMPARE_WITH_TIMEOUT(shownHost(root), providerHost(), kBrowserMs);
        QVERIFY(!shownLock(root));
        signInAtProvider(root);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, kBrowserMs);
        QCOMPARE(failed.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shownHost(root), apiHost(), kBrowserMs);
        QVERIFY(!shownLock(root));
        QCOMPARE(shownRefusal(root), QString());
        const auto session = coordinator->takeSession();
        QVERIFY(session);
        QCOMPARE(session->userId, QStringLiteral("u-ada"));
        // The portal's cookie is HttpOnly: the page never saw it; the browser's store did.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                for (const QNetworkCookie &cookie : PortalWebBridge::instance().cookies()) {
                    if (cookie.name() == dev::DevPortal::kCookieName && cookie.isHttpOnly())
                        return true;
                }
                return false;
            }(),
            kBrowserMs);
        waitForTask(m_portal->adoptSSOSession(*session, std::nullopt, *m_api));
        QVERIFY(jarHoldsPortalCookie());
        const auto kept = m_keychain->read(QString::fromLatin1(PortalCookieStore::kAccount));
        QVERIFY(kept.value());
        QVERIFY(kept.value()->contains(dev::DevPortal::kCookieName));
        QCOMPARE(waitForTask(m_api->me()).id, QStringLiteral("u-ada"));

        // A restart: a new client restores the cookie from the keychain and passes the portal.
        startApp();
        m_api->setToken(session->token);
        QVERIFY(jarHoldsPortalCookie());
        QCOMPARE(waitForTask(m_api->me()).id, QStringLiteral("u-ada"));
    }

    void expiredCookieIsRenewedInPlace()
    {
        QVERIFY(m_api->token());
        m_server.server().portal().expireCookies();
        QVERIFY_THROWS_EXCEPTION(PortalLoginRequired, waitForTask(m_api->me()));
        QVERIFY(m_app->needsSSOReauth());
        const int profileRequests = m_server.requests(QStringLiteral("/api/me"));
        QQuickItem *root = show("import QtQuick\nimport Quorvane.SignIn\n"
                                "SSOReauthSheet { objectName: 'reauth'; width: 390; height: 700 }");
        auto *sheet = root->findChild<QQuickItem *>(QStringLiteral("ssoLoginSheet"));
        QVERIFY(sheet);
        signInAtProvider(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->needsSSOReauth(), kBrowserMs);
        // The services ran again: the profile came through the portal.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(QStringLiteral("/api/me")) > profileRequests, kBrowserMs);
        QCOMPARE(waitForTask(m_api->me()).id, QStringLiteral("u-ada"));
    }

    void forgedMessagesAreIgnored()
    {
        dev::DevPortalSwitches switches { true };
        switches.invalidFirst = true;
        switches.forgedFrame = true;
        switches.providerPosts = true;
        m_server.server().portal().setSwitches(switches);
        m_server.server().portal().expireCookies();
        QQuickItem *root = showSheet();
        auto *coordinator = root->property("coordinator").value<SSOLoginCoordinator *>();
        QVERIFY(coordinator);
        QSignalSpy delivered(coordinator, &SSOLoginCoordinator::sessionDelivered);
        QSignalSpy failed(coordinator, &SSOLoginCoordinator::failed);
        signInAtProvider(root);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, kBrowserMs);
        // Only the API page's own invalid message came through as a failure.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Sign-in failed"));
        const auto session = coordinator->takeSession();
        QVERIFY(session);
        QCOMPARE(session->userId, QStringLiteral("u-ada"));
        QVERIFY(session->token != QStringLiteral("forged-token"));
    }

    void aSessionPostedBeforeLeavingForTheApiIsRefused()
    {
        dev::DevPortalSwitches switches { true };
        switches.providerLeaves = true;
        m_server.server().portal().setSwitches(switches);
        m_server.server().portal().expireCookies();
        QQuickItem *root = showSheet();
        // The provider also answers as "localhost", another site than the API's.
        root->setProperty("providerOrigins",
            QStringList { providerOrigin(),
                QStringLiteral("http://localhost:%1").arg(m_server.server().portal().providerPort()) });
        auto *coordinator = root->property("coordinator").value<SSOLoginCoordinator *>();
        QVERIFY(coordinator);
        QSignalSpy delivered(coordinator, &SSOLoginCoordinator::sessionDelivered);
        QSignalSpy failed(coordinator, &SSOLoginCoordinator::failed);
        // The provider's page posts a forged session, goes to the API's return page and posts
        // again as it leaves. The return page (without a code) posts its own failure: that one
        // counts, the forged ones never do.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kBrowserMs);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Sign-in expired"));
        QTRY_COMPARE_WITH_TIMEOUT(shownHost(root), apiHost(), kBrowserMs);
        QCOMPARE(delivered.size(), 0);
        QVERIFY(!coordinator->done());
    }

    void leavingThePortalIsRefused_data()
    {
        QTest::addColumn<QString>("href"); // %1: the provider's port
        QTest::addColumn<bool>("newWindow");
        QTest::addColumn<QString>("refusal"); // %1: the provider's port
        QTest::newRow("a link to another host")
            << "http://localhost:%1/login" << false
            << "localhost:%1 is not part of the sign-in, so it was not opened.";
        QTest::newRow("a link into a new window")
            << "http://127.0.0.1:%1/login" << true << "The sign-in page cannot open other windows.";
    }
    void leavingThePortalIsRefused()
    {
        QFETCH(QString, href);
        QFETCH(bool, newWindow);
        QFETCH(QString, refusal);
        const QString port = QString::number(m_server.server().portal().providerPort());
        m_server.server().portal().expireCookies();
        QQuickItem *root = showSheet();
        QQuickItem *browser = waitForProvider(root);
        QVERIFY(browser);
        const QUrl form = browser->property("currentUrl").toUrl();
        // A link over the whole page, clicked by the user.
        QMetaObject::invokeMethod(browser, "runScript",
            Q_ARG(QVariant,
                QStringLiteral(
                    "const a = document.createElement('a'); a.href = '%1'; %2"
                    "a.style = 'position:fixed;left:0;top:0;right:0;bottom:0;display:block';"
                    "a.textContent = 'out'; document.body.appendChild(a); document.title = 'ready';")
                    .arg(href.arg(port), newWindow ? QStringLiteral("a.target = '_blank';") : QString())));
        auto *view = root->findChild<QObject *>(QStringLiteral("portalWebView"));
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("ready"), kBrowserMs);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(195, 420));
        const QString expected = refusal.contains(u'%') ? refusal.arg(port) : refusal;
        QTRY_COMPARE_WITH_TIMEOUT(shownRefusal(root), expected, kBrowserMs);
        // The page stays where it was, and so does the bar.
        QCOMPARE(browser->property("currentUrl").toUrl(), form);
        QCOMPARE(shownHost(root), providerHost());
    }

    void fullSignOutMakesTheProviderAskAgain()
    {
        // The provider on a host of its own, as a real one is: its login cookie is no cookie
        // of the API's host.
        dev::DevPortal &portal = m_server.server().portal();
        portal.setProviderHost(QStringLiteral("localhost"));
        const auto restoreHost
            = qScopeGuard([&portal] { portal.setProviderHost(QStringLiteral("127.0.0.1")); });
        portal.expireCookies(); // the logins of the tests before
        signInAgain(true);
        QVERIFY(!QTest::currentTestFailed());
        // The provider remembers the login: the next sign-in needs no password...
        signInAgain(false);
        QVERIFY(!QTest::currentTestFailed());
        // ...until a full sign-out, after which the browser holds nothing of it.
        m_app->signOut(true);
        QVERIFY(PortalWebBridge::instance().cookies().isEmpty());
        signInAgain(true);
    }
};

int main(int argc, char **argv)
{
    // As the program does: the browser shares the window's OpenGL contexts, and its sandbox is
    // settled by the sheet (as root the test's registration passes QVN_BROWSER_NO_SANDBOX=1).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    TestPortalBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portalbrowser.moc"
