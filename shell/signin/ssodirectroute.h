// SPDX-License-Identifier: MIT
#pragma once

#include "core/appconfig.h"
#include "core/directroute.h"

#include <QMutex>
#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

class AppSettings;

/// The route past the university portal: the direct base URL the server named (settings
/// "qvn.sso.directBaseURL", kept only while "qvn.sso.active" is set) and whether it answers.
///
/// The URL gets the session token, so only an http or https URL counts whose host the
/// configuration trusts (`AppConfig::allowsDirectRouteHost`: the base host and its configured
/// siblings), and only https when the configured base URL is https. Anything else is never
/// stored and never read: a server that names another host is ignored with a log line, and a
/// stored URL that no longer passes (the configuration changed) is removed when the route is
/// made, at start.
///
/// Threads: settings are read and written on the main thread (`storeDirectRoute`, `reload`);
/// the URL in use and the reachability live under one lock, so `usableBaseURL`,
/// `markUnreachable`, `reachability` and `setReachability` may be called from any thread. The
/// lock is never held across a wait.
class SSODirectRoute final : public DirectRoute
{
public:
    enum class Reachability { Unknown, Reachable, Unreachable };

    /// `settings` must outlive the route; `config` gives the base URL and the trusted hosts.
    SSODirectRoute(AppSettings &settings, AppConfig config);

    /// Whether a server-given direct URL may carry the token under `config`.
    [[nodiscard]] static bool allowedDirectURL(const QUrl &direct, const AppConfig &config);

    /// The stored direct base URL while a portal session is in use; else nothing.
    [[nodiscard]] std::optional<QUrl> ssoDirectBaseURL() const;
    /// Marks the portal session as in use and stores `url` without leading or trailing "/";
    /// removes the stored URL when none is given, nothing is left, or it is not allowed.
    void storeDirectRoute(const std::optional<QString> &url);
    /// Reads the settings again (after sign-out removed them) and forgets the reachability.
    void reload();

    [[nodiscard]] Reachability reachability() const;
    void setReachability(Reachability reachability);

    [[nodiscard]] std::optional<QUrl> usableBaseURL() const override;
    void markUnreachable() override;

private:
    [[nodiscard]] std::optional<QUrl> readSettings() const;

    AppSettings &m_settings;
    AppConfig m_config;
    mutable QMutex m_lock;
    std::optional<QUrl> m_url; ///< under m_lock
    Reachability m_reachability = Reachability::Unknown; ///< under m_lock
};

} // namespace qvn
