// SPDX-License-Identifier: MIT
#include "shell/signin/portalsession.h"

#include "core/appsettings.h"
#include "platform/keychain/keychainstore.h"
#include "shell/signin/portalcookiejar.h"
#include "shell/signin/portalwebbridge.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace qvn {

namespace {

// Ties the portal's sign-in to the API client: its cookies, its token and the direct route that
// bypasses the portal. `install` must run first, since it makes the route that the probing and the
// hand-over use. The hand-over then passes the token, the browser's cookies and the route on in
// that order, and ends with a reachability refresh. That refresh probes the stored route, and asks
// the server for a new one when there is none or it does not answer. The steps that wait check a
// QPointer before they touch members again.
Q_LOGGING_CATEGORY(lcPortal, "qvn.signin.portal", QtInfoMsg)

/// A jar that keeps and sends nothing: the probe must not carry or collect cookies.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

PortalSession::PortalSession(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_jar(new PortalCookieJar(this))
{
    Q_ASSERT(m_services.settings && m_services.keychain && m_services.clock);
    if (!m_services.webCookies)
        m_services.webCookies = [] { return PortalWebBridge::instance().cookies(); };
    if (!m_services.clearWebData)
        m_services.clearWebData = [] { PortalWebBridge::instance().clearWebData(); };
    QNetworkAccessManager *network = m_services.probeNetwork;
    if (!network) {
        m_ownProbeNetwork = std::make_unique<QNetworkAccessManager>();
        // The manager takes ownership of the jar, so nothing here deletes it.
        m_ownProbeNetwork->setCookieJar(new NoCookieJar);
        m_ownProbeNetwork->setCache(nullptr);
        network = m_ownProbeNetwork.get();
    }
    m_probe = new DirectRouteProbe(*network, *m_services.clock, this);
    // The store works on the jar made above, so the jar has to exist first.
    m_cookies = std::make_unique<PortalCookieStore>(*m_jar, m_services.keychain, *m_services.clock);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            // The flush comes before the wait, so that the wait also covers the writes it hands
            // off; otherwise the process could end before they finish.
            m_cookies->flush();
            m_cookies->waitForWrites();
        });
    }
}

PortalSession::~PortalSession() = default;

void PortalSession::install(APIClient &api)
{
    // The route needs the client's configuration, so it is made here and not in the constructor;
    // until then `m_route` is null.
    m_route = std::make_shared<SSODirectRoute>(*m_services.settings, api.config());
    // The client's manager takes the jar over (and deletes it with itself).
    api.network().setCookieJar(m_jar);
    // The jar goes on the client before the hooks do, because kept cookies may be restored into it
    // as soon as the hooks are set.
    APIClient::Hooks hooks;
    hooks.directRoute = m_route;
    // The hooks stay with the client, which outlives this session; through the QPointer they do
    // nothing once the session is gone.
    QPointer<PortalSession> self(this);
    hooks.saveCookies = [self](const QString &host) {
        if (self)
            self->m_cookies->save(host);
    };
    hooks.restoreCookies = [self](const QString &host) {
        if (self)
            self->m_cookies->restore(host);
    };
    AppSettings *settings = m_services.settings;
    // Captures the settings and not the session, so the answer stays right after the session is
    // destroyed.
    hooks.ssoActive = [settings] { return settings->ssoActive(); };
    api.setHooks(std::move(hooks));
}

QCoro::Task<void> PortalSession::adoptSSOSession(
    SSOSessionDTO session, std::optional<AuthModeDTO> mode, APIClient &api)
{
    Q_ASSERT(m_route);
    api.setToken(session.token);
    const auto written = m_services.keychain->write(session.token.toUtf8(),
        QLatin1String(APIClient::kTokenAccount), KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    // A failed keychain write does not stop the hand-over: the client already holds the token for
    // this run.
    if (!written)
        qCWarning(lcPortal) << "session token not kept:" << written.error();
    const QString host = api.config().baseURL.host();
    QPointer<PortalSession> self(this);
    if (!host.isEmpty()) {
        // The sign-in's cookies are kept before the hand-over goes on; the write itself runs
        // off this thread.
        auto kept = m_cookies->adoptWebViewCookies(host, m_services.webCookies());
        co_await kept;
        // The session may have been destroyed during the wait; its members must not be touched
        // after that.
        if (!self)
            co_return;
    }
    // Stays empty without a mode or with a portal-only one. Storing the empty value removes an
    // earlier URL but still marks the portal session active, which the refresh below requires.
    // With no mode given, the refresh finds no URL, learns one from the server and probes that.
    std::optional<QString> direct;
    if (mode && !mode->portalOnly)
        direct = mode->directBaseUrl;
    m_route->storeDirectRoute(direct);
    co_await refreshDirectRouteReachability(api);
}

QCoro::Task<void> PortalSession::probeDirectRoute()
{
    const auto direct = m_route->ssoDirectBaseURL();
    if (!direct) {
        // Unknown keeps `usableBaseURL` empty, so no request takes the direct route.
        m_route->setReachability(SSODirectRoute::Reachability::Unknown);
        co_return;
    }
    QPointer<PortalSession> self(this);
    const std::shared_ptr<SSODirectRoute> route = m_route;
    const SSODirectRoute::Reachability outcome = co_await m_probe->probe(*direct);
    // The route outlives a session that went away meanwhile; the outcome still counts.
    route->setReachability(outcome);
    if (!self)
        co_return;
}

QCoro::Task<void> PortalSession::learnDirectRoute(APIClient &api)
{
    QPointer<PortalSession> self(this);
    std::optional<AuthModeDTO> mode;
    try {
        mode = co_await api.fetchAuthMode();
    } catch (const std::exception &error) {
        qCInfo(lcPortal) << "sign-in mode not learnt:" << error.what();
    }
    // After a failed fetch or a portal-only answer the stored route stays as it was; only a full
    // answer replaces it, or removes it when it names no allowed URL.
    if (!self || !mode || mode->portalOnly)
        co_return;
    m_route->storeDirectRoute(mode->directBaseUrl);
}

QCoro::Task<void> PortalSession::refreshDirectRouteReachability(APIClient &api)
{
    if (!m_route || !m_services.settings->ssoActive())
        co_return;
    QPointer<PortalSession> self(this);
    // A stored route that answers costs one probe and no fetch. One that does not answer is probed
    // again after the fetch, even if the URL has not changed.
    if (m_route->ssoDirectBaseURL()) {
        co_await probeDirectRoute();
        if (!self || m_route->reachability() == SSODirectRoute::Reachability::Reachable)
            co_return;
    }
    co_await learnDirectRoute(api);
    if (!self)
        co_return;
    co_await probeDirectRoute();
}

void PortalSession::resetDirectRouteReachability()
{
    // The route is null until `install` has run. Reloading reads the settings afresh, so they must
    // be cleared before this call for the route to go.
    if (m_route)
        m_route->reload();
}

void PortalSession::clearCookies(const QString &host, bool includingWebData)
{
    m_cookies->clear(host);
    if (includingWebData)
        m_services.clearWebData();
}

} // namespace qvn

#include "moc_portalsession.cpp"
