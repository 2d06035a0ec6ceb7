// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/appservices.h"
#include "core/types/authrecords.h"
#include "shell/signin/directrouteprobe.h"
#include "shell/signin/portalcookiestore.h"
#include "shell/signin/ssodirectroute.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class AppSettings;
class Clock;
class KeychainStore;
class PortalCookieJar;

/// The university portal session of the app: the direct route past the portal and its probe,
/// the portal's cookies, and the hand-over of a session delivered by the portal's sign-in
/// page. It is the app model's `PortalControl` and fills the API client's hooks.
///
/// Made by the program (or a test) on the main thread before the API client is used; the
/// settings, keychain, clock and client must outlive it. `install` puts an in-memory cookie
/// jar on the client's network manager and the hooks on the client; with a portal session in
/// use the kept cookies go back into that jar at once. Cookie changes reach the keychain as
/// PortalCookieStore says; a change still waiting is written when the application is about to
/// quit and when the session is destroyed.
class PortalSession final : public QObject, public PortalControl
{
    Q_OBJECT
public:
    struct Services
    {
        AppSettings *settings = nullptr;
        std::shared_ptr<KeychainStore> keychain;
        Clock *clock = nullptr;
        /// The probe's network manager; none: one of its own (no jar, no cache).
        QNetworkAccessManager *probeNetwork = nullptr;
        /// The browser's cookies at the hand-over; default: PortalWebBridge's mirror.
        std::function<QList<QNetworkCookie>()> webCookies;
        /// Makes a loaded browser forget everything of the portal's sign-in: every cookie, the
        /// cache and visited links (a full sign-out); default: PortalWebBridge::clearWebData.
        std::function<void()> clearWebData;
    };

    PortalSession(Services services, QObject *parent = nullptr);
    ~PortalSession() override;

    /// Installs the cookie jar and the hooks on `api` (once, before its first request).
    void install(APIClient &api);

    [[nodiscard]] SSODirectRoute &directRoute() { return *m_route; }
    [[nodiscard]] std::shared_ptr<SSODirectRoute> sharedDirectRoute() const { return m_route; }
    [[nodiscard]] PortalCookieJar *cookieJar() const { return m_jar; }
    [[nodiscard]] PortalCookieStore &cookieStore() { return *m_cookies; }

    /// Makes a delivered session the app's: the client holds the token and the keychain keeps
    /// it ("qvn.auth.token"), the browser's cookies of the API host go to the jar and the
    /// keychain, the direct route of `mode` is stored (none when no mode is given or it is the
    /// portal-only record) and the reachability is refreshed. Reports nothing.
    QCoro::Task<void> adoptSSOSession(SSOSessionDTO session, std::optional<AuthModeDTO> mode, APIClient &api);

    /// Sets the reachability from one probe of the stored direct URL (unknown without one).
    QCoro::Task<void> probeDirectRoute();

    // PortalControl
    /// While a portal session is in use: probe the stored route; without one, or when it does
    /// not answer, learn it from the sign-in mode and probe again. Reports nothing.
    QCoro::Task<void> refreshDirectRouteReachability(APIClient &api) override;
    void resetDirectRouteReachability() override;
    void clearCookies(const QString &host, bool includingWebData) override;

private:
    QCoro::Task<void> learnDirectRoute(APIClient &api);

    Services m_services;
    std::shared_ptr<SSODirectRoute> m_route;
    std::unique_ptr<QNetworkAccessManager> m_ownProbeNetwork;
    DirectRouteProbe *m_probe = nullptr;
    PortalCookieJar *m_jar = nullptr; ///< owned by the client's network manager once installed
    std::unique_ptr<PortalCookieStore> m_cookies;
};

} // namespace qvn
