// SPDX-License-Identifier: MIT
#include "core/types/invitecode.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace qvn {

// Extracts invite codes in two ways. Scanned or pasted text is read generously: text that is no
// URL with a scheme is the code itself, and a URL is searched in its query and then its path, with
// no check of the code's characters. Links that open the app are read narrowly: the prefix must
// match one of the configured sources, at most one segment may follow it, and the resulting code
// must pass the character and length check.
std::optional<QString> parseInviteCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return trimmed;

    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == u"code") {
            // Only the first "code" item counts: when it is empty the search moves on to the path,
            // even if a later item has a value.
            if (!item.second.isEmpty())
                return item.second;
            break;
        }
    }
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components[i] == u"invite" || components[i] == u"i") {
            if (i + 1 < components.size())
                return components[i + 1];
            break;
        }
    }
    if (!components.isEmpty())
        return components.last();
    return std::nullopt;
}

bool isLinkInviteCode(const QString &code)
{
    constexpr qsizetype kMaxLength = 64;
    if (code.isEmpty() || code.size() > kMaxLength)
        return false;
    // The ranges are spelled out because QChar's own letter and digit tests also accept characters
    // outside ASCII.
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

namespace {

/// Path segments without the empty ones a leading or trailing "/" leaves.
QStringList pathSegments(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) { return url.scheme() == u"https" ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

/// The segments after the invite prefix: none when the link is not under the app's scheme with
/// the host "invite", nor exactly under the web link.
std::optional<QStringList> segmentsAfterInvitePrefix(const QUrl &link, const InviteLinkSources &sources)
{
    if (!sources.appScheme.isEmpty() && link.scheme().compare(sources.appScheme, Qt::CaseInsensitive) == 0) {
        // A link under the app's scheme is settled here and never compared with the web link. Port
        // -1 means that the link names none.
        if (link.host().compare(u"invite", Qt::CaseInsensitive) != 0 || link.port() != -1)
            return std::nullopt;
        return pathSegments(link);
    }
    if (!sources.webLink.isValid() || !sameOrigin(link, sources.webLink))
        return std::nullopt;
    const QStringList prefix = pathSegments(sources.webLink);
    QStringList segments = pathSegments(link);
    // Whole segments are compared, so a web link ending in "/join" doesn't match "/joined/X".
    if (segments.size() < prefix.size() || segments.mid(0, prefix.size()) != prefix)
        return std::nullopt;
    return segments.mid(prefix.size());
}

} // namespace

std::optional<QString> inviteCodeFromLink(const QUrl &link, const InviteLinkSources &sources)
{
    if (!link.isValid() || link.scheme().isEmpty() || !link.userInfo().isEmpty())
        return std::nullopt;
    const std::optional<QStringList> rest = segmentsAfterInvitePrefix(link, sources);
    if (!rest || rest->size() > 1)
        return std::nullopt;
    const QString fromQuery = QUrlQuery(link).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // With no segment left, value(0) gives an empty text, which the check below rejects.
    const QString code = !fromQuery.isEmpty() ? fromQuery : rest->value(0);
    if (!isLinkInviteCode(code))
        return std::nullopt;
    return code;
}

} // namespace qvn
