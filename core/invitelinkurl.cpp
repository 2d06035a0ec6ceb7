// SPDX-License-Identifier: MIT
#include "core/invitelinkurl.h"

#include <QUrlQuery>

namespace qvn {

// Builds the link for an invite: its own absolute URL first, then a path resolved by the config,
// and last an app link that carries the code percent-encoded.
QUrl appInviteLink(const QString &code)
{
    QUrl url(QStringLiteral("quorvane://invite"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    url.setQuery(query);
    return url;
}

std::optional<QUrl> inviteLinkURL(const std::optional<InviteDTO> &invite, const AppConfig &config)
{
    if (!invite)
        return std::nullopt;
    if (!invite->url)
        return appInviteLink(invite->code);
    // A path such as /invite/abc parses as a valid URL without a scheme, so it goes on to the
    // config.
    const QUrl direct(*invite->url, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty())
        return direct;
    if (auto resolved = config.resolveURL(*invite->url))
        return resolved;
    return appInviteLink(invite->code);
}

} // namespace qvn
