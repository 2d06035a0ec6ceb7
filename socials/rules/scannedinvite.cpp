// SPDX-License-Identifier: MIT
#include "socials/rules/scannedinvite.h"

#include "core/types/invitecode.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace qvn {

namespace {

// Lets a camera-read text through only after three gates in turn: it is a strictly valid URL with
// a scheme, it has the shape of an invite link, and the code taken from it is short printable
// ASCII. The shape test works on the trimmed URL, while parseInviteCode gets the text as it was
// read.
bool looksLikeInviteLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"quorvane")
        return url.host().compare(u"invite", Qt::CaseInsensitive) == 0;
    if (scheme != u"http" && scheme != u"https")
        return false;
    if (!QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).isEmpty())
        return true;
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const auto marker = std::find_if(
        segments.cbegin(), segments.cend(), [](const QString &s) { return s == u"invite" || s == u"i"; });
    // The marker must have a segment after it: /invite/AB passes, but /invite/ does not, since
    // empty parts were skipped in the split.
    return marker != segments.cend() && marker + 1 != segments.cend();
}

} // namespace

bool isScannedInviteCode(const QString &code)
{
    constexpr qsizetype kMaxLength = 64;
    if (code.isEmpty() || code.size() > kMaxLength)
        return false;
    return std::all_of(
        code.cbegin(), code.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

std::optional<QString> scannedInviteCode(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || !looksLikeInviteLink(url))
        return std::nullopt;
    std::optional<QString> code = parseInviteCode(text);
    if (!code || !isScannedInviteCode(*code))
        return std::nullopt;
    return code;
}

} // namespace qvn
