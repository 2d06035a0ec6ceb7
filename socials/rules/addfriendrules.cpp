// SPDX-License-Identifier: MIT
#include "socials/rules/addfriendrules.h"

#include <QUrlQuery>
#include <algorithm>

namespace qvn {

namespace {

// Checks and builds the texts behind adding a friend: a typed address becomes a campus e-mail
// address or nothing, and an address plus a link becomes a mail draft. The functions keep no
// state.
bool hasWhiteSpace(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

bool isCampusDomain(const QString &domain, const QString &campusDomain)
{
    if (domain == campusDomain)
        return true;
    // The dot in the suffix keeps out "notuni.example" when the campus domain is "uni.example".
    if (!domain.endsWith(u'.' + campusDomain))
        return false;
    // "a..uni.example" leaves "a.", which splits into "a" and an empty label and is refused;
    // ".uni.example" fails likewise.
    const QString sub = domain.left(domain.size() - campusDomain.size() - 1);
    return !sub.split(u'.').contains(QString());
}

} // namespace

std::optional<QString> normalizedEmail(const QString &text, const QString &campusDomain)
{
    QString address = text.trimmed().toLower();
    if (address.isEmpty() || campusDomain.isEmpty())
        return std::nullopt;
    if (!address.contains(u'@'))
        address += u'@' + campusDomain;
    // Empty pieces count: "a@@x" and "a@x@" would otherwise reach the mail app malformed.
    const QStringList pieces = address.split(u'@');
    if (pieces.size() != 2 || pieces[0].isEmpty() || hasWhiteSpace(address))
        return std::nullopt;
    if (!isCampusDomain(pieces[1], campusDomain))
        return std::nullopt;
    return address;
}

QUrl inviteMailtoURL(const QString &address, const QUrl &inviteLink)
{
    // The link is already percent-encoded and gets encoded once more with the body, so one
    // decoding by the mail app gives back the link intact.
    const QString body
        = QStringLiteral("Add me on Quorvane so we can find each other and food on campus:\n\n")
        + inviteLink.toString(QUrl::FullyEncoded) + u'\n';
    // Encoded by hand, so the link's own "&", "=" and "#" can never split the mail's fields.
    const auto encoded
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Strict mode takes the query as already encoded.
    url.setQuery(QStringLiteral("subject=") + encoded(QLatin1String(kInviteSubject))
            + QStringLiteral("&body=") + encoded(body),
        QUrl::StrictMode);
    return url;
}

QString searchText(const QString &query)
{
    return query.trimmed();
}

} // namespace qvn
