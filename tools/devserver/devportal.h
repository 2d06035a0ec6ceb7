// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/devhttp.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace qvn::dev {

class DevServer;
class DevRouter;

/// What a portal listener's "/api/health" answers (the direct route's health by a switch).
enum class DevHealth { object, array, html, noContent, held, down };

/// The portal's switches ("/__dev/portal").
struct DevPortalSwitches
{
    /// The portal stands in front of the API: "/api/…" without a valid portal cookie gets
    /// 302 to "/auth/session?client=ios".
    bool inFront = false;
    /// The session page first posts an object that is no session.
    bool invalidFirst = false;
    /// The session page frames a page of the provider's origin that posts a forged session.
    bool forgedFrame = false;
    /// The provider's login page itself posts a forged session.
    bool providerPosts = false;
    /// The provider's login page posts a forged session and at once sends the browser to the
    /// API's origin (its "/auth/return" without a code); it goes on posting every 5 ms while
    /// a navigation is on its way (its title is "forged" after 20) and as it leaves.
    bool providerLeaves = false;
    DevHealth health = DevHealth::object;
};

/// One extra loopback listener of the portal: each request goes to `handler`; an answer of
/// nothing keeps the request waiting (held) until the client gives up.
class DevListener : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<std::optional<DevResponse>(DevRequest &)>;
    explicit DevListener(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};

/// The university portal in front of the dev server, on three loopback origins:
/// - the API's own origin (the DevServer): "/auth/session?client=ios" sends a browser without
///   a portal cookie to the provider; "/auth/return?code=…" sets the HttpOnly portal cookie
///   and serves the page that hands the session to the app (window.webkit.messageHandlers.
///   qvnAuth.postMessage), and with the portal in front "/api/…" needs that cookie;
/// - the identity provider: "/login" (a form; POST checks the demo password, remembers the
///   login in an HttpOnly provider cookie of its own and sends the browser back with a
///   one-time code, only ever to the API origin's "/auth/return"; a later visit with a valid
///   provider cookie is sent back at once, without the form, as a real provider's single
///   sign-on does), "/forge" (a page that tries to post a forged session); its host is
///   127.0.0.1 unless `setProviderHost` names another loopback name (so that its cookies are
///   not the API host's, as with a real provider);
/// - the direct route: the API without the portal, its "/api/health" by a switch.
/// The session token travels only in the hand-over page's body, never in a URL.
/// Lives on the server's thread; switches and `expireCookies` may be used from any thread.
class DevPortal : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kCookieName = "qvn_portal";
    /// The identity provider's own login cookie.
    static constexpr const char *kProviderCookieName = "qvn_idp";

    explicit DevPortal(DevServer &server);
    ~DevPortal() override;

    /// Opens the provider's and the direct route's listeners (once); server's thread.
    bool start();
    [[nodiscard]] quint16 providerPort() const { return m_providerPort; }
    [[nodiscard]] quint16 directPort() const { return m_directPort; }

    void setSwitches(const DevPortalSwitches &switches);
    [[nodiscard]] DevPortalSwitches switches() const;
    /// Every portal cookie and every provider login given so far stops being valid.
    void expireCookies();
    /// Every portal cookie given so far stops being valid; the provider's logins stay, so a
    /// browser that signed in there is sent back without the form.
    void expirePortalCookies();
    /// The host name in the provider's origin ("127.0.0.1" or "localhost"); any thread.
    void setProviderHost(const QString &host);
    /// How many times the provider served its password form; any thread.
    [[nodiscard]] int passwordForms() const;
    /// A valid portal cookie's value for the user, as a finished sign-in would set; any thread.
    QString giveCookie(const QString &userId);

    /// Requests the direct route's listener got for `path` so far; any thread.
    [[nodiscard]] int directRequests(const QString &path) const;

    /// The portal's answer in front of the API, or nothing when the request may pass.
    [[nodiscard]] std::optional<DevResponse> intercept(const DevRequest &request) const;

    /// Adds "/auth/session", "/auth/return" and, with admin, "/__dev/portal".
    void addRoutes(DevRouter &router, bool admin);

private:
    [[nodiscard]] QString mainOrigin() const;
    [[nodiscard]] QString providerOrigin() const;
    [[nodiscard]] std::optional<QString> cookieUser(const DevRequest &request) const;
    /// The user whose provider login the request's provider cookie carries.
    [[nodiscard]] std::optional<QString> providerLoginUser(const DevRequest &request) const;
    /// The provider's answer for a signed-in user: back to the API's return page with a code.
    DevResponse backWithCode(const QString &userId);
    DevResponse sessionPage(const QString &userId) const;
    DevResponse authSession(const DevRequest &request) const;
    DevResponse authReturn(const DevRequest &request);
    std::optional<DevResponse> provider(DevRequest &request);
    std::optional<DevResponse> direct(DevRequest &request);
    DevResponse adminAnswer(DevRequest &request);

    DevServer &m_server;
    // Not children of the server: its own port list (serverPorts) must stay its own.
    std::unique_ptr<DevListener> m_provider;
    std::unique_ptr<DevListener> m_direct;
    quint16 m_mainPort = 0;
    quint16 m_providerPort = 0;
    quint16 m_directPort = 0;
    mutable QMutex m_mutex;
    DevPortalSwitches m_switches;
    QHash<QString, QString> m_cookies; ///< portal cookie value → user id
    QHash<QString, QString> m_codes; ///< one-time code → user id
    QHash<QString, QString> m_providerLogins; ///< provider cookie value → user id
    QString m_providerHost = QStringLiteral("127.0.0.1");
    int m_passwordForms = 0;
    QHash<QString, int> m_directCounts; ///< requests per path on the direct route
};

} // namespace qvn::dev
