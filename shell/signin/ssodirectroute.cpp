// SPDX-License-Identifier: MIT
#include "shell/signin/ssodirectroute.h"

#include "core/appsettings.h"

#include <QLoggingCategory>

namespace qvn {

namespace {
// Keeps the direct base URL in the settings, together with a locked copy and its reachability for
// use from any thread. A URL passes the same host and scheme check when the route is made, when it
// is stored and when it is read back. Requests get the URL only after a probe has reported it
// reachable, and lose it again as soon as one marks it unreachable. Settings are read before the
// lock is taken, so the lock covers only the copy.
Q_LOGGING_CATEGORY(lcDirectRoute, "qvn.signin.direct", QtInfoMsg)
}

SSODirectRoute::SSODirectRoute(AppSettings &settings, AppConfig config)
    : m_settings(settings)
    , m_config(std::move(config))
{
    // A route kept from an earlier run under another configuration is not carried over.
    const QLatin1String key(AppSettings::kSsoDirectBaseURL);
    const QString kept = m_settings.value(key).toString();
    // Checks the raw text and not `readSettings`, which returns nothing while no portal session is
    // active and would hide a URL that has to go.
    if (!kept.isEmpty() && !allowedDirectURL(QUrl(kept, QUrl::StrictMode), m_config)) {
        qCWarning(lcDirectRoute) << "stored direct route to" << QUrl(kept).host()
                                 << "dropped: not a host and scheme the session may go to";
        m_settings.remove(key);
    }
    m_url = readSettings();
}

bool SSODirectRoute::allowedDirectURL(const QUrl &direct, const AppConfig &config)
{
    // User info is refused along with invalid and hostless URLs, so a URL of the form name@host
    // does not pass even for a trusted host.
    if (!direct.isValid() || direct.host().isEmpty() || !direct.userInfo().isEmpty())
        return false;
    if (!config.allowsDirectRouteHost(direct.host()))
        return false;
    const QString scheme = direct.scheme().toLower();
    // The token must not drop to plain http when the base URL is https: https base with http
    // direct is refused, while an http base accepts both.
    if (config.baseURL.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
        return scheme == u"https";
    return scheme == u"https" || scheme == u"http";
}

std::optional<QUrl> SSODirectRoute::readSettings() const
{
    if (!m_settings.ssoActive())
        return std::nullopt;
    const QString text = m_settings.value(QLatin1String(AppSettings::kSsoDirectBaseURL)).toString();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!allowedDirectURL(url, m_config))
        return std::nullopt;
    return url;
}

std::optional<QUrl> SSODirectRoute::ssoDirectBaseURL() const
{
    return readSettings();
}

void SSODirectRoute::storeDirectRoute(const std::optional<QString> &url)
{
    // Has to come before `readSettings` below, which returns nothing while the flag is off.
    m_settings.setSsoActive(true);
    QString text = url.value_or(QString());
    // Slashes go before the check: "//host/api/" becomes "host/api", which has no host part and is
    // refused. A lone "/" leaves nothing and removes the stored URL without a warning.
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    const QLatin1String key(AppSettings::kSsoDirectBaseURL);
    const bool allowed = !text.isEmpty() && allowedDirectURL(QUrl(text, QUrl::StrictMode), m_config);
    if (!text.isEmpty() && !allowed)
        qCWarning(lcDirectRoute) << "direct route to" << QUrl(text).host()
                                 << "ignored: not a host and scheme the session may go to";
    if (allowed)
        m_settings.setValue(key, text);
    else
        m_settings.remove(key);
    const auto stored = readSettings();
    QMutexLocker lock(&m_lock);
    m_url = stored;
}

void SSODirectRoute::reload()
{
    const auto stored = readSettings();
    QMutexLocker lock(&m_lock);
    m_url = stored;
    // What was learnt about the earlier URL no longer counts; `usableBaseURL` stays empty until a
    // new probe reports Reachable.
    m_reachability = Reachability::Unknown;
}

SSODirectRoute::Reachability SSODirectRoute::reachability() const
{
    QMutexLocker lock(&m_lock);
    return m_reachability;
}

void SSODirectRoute::setReachability(Reachability reachability)
{
    QMutexLocker lock(&m_lock);
    m_reachability = reachability;
}

std::optional<QUrl> SSODirectRoute::usableBaseURL() const
{
    // One lock covers the state and the URL, so a caller cannot get a URL while another thread is
    // halfway through changing the pair.
    QMutexLocker lock(&m_lock);
    if (m_reachability != Reachability::Reachable)
        return std::nullopt;
    return m_url;
}

void SSODirectRoute::markUnreachable()
{
    // The URL is kept, so a later probe can bring the route back without storing it again.
    setReachability(Reachability::Unreachable);
}

} // namespace qvn
