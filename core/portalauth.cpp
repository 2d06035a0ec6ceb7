// SPDX-License-Identifier: MIT
#include "core/portalauth.h"

#include <cmath>

namespace qvn {

// Field tables of the records declared in portalauth.h.

template <> struct JsonRecord<PortalAuth::StoredCookie>
{
    // encodeCookies and decodeCookies both go through this table, so a key changed here no longer
    // matches data that was stored under the old one.
    static constexpr auto fields = std::tuple { jsonField("name", &PortalAuth::StoredCookie::name),
        jsonField("value", &PortalAuth::StoredCookie::value),
        jsonField("domain", &PortalAuth::StoredCookie::domain),
        jsonField("path", &PortalAuth::StoredCookie::path),
        jsonField("secure", &PortalAuth::StoredCookie::secure),
        jsonField("expires", &PortalAuth::StoredCookie::expires) };
};

bool PortalAuth::cookieMatchesHost(const QString &domain, const QString &host)
{
    QString bare = domain.toLower();
    while (bare.startsWith(u'.'))
        bare.remove(0, 1);
    while (bare.endsWith(u'.'))
        bare.chop(1);
    const QString lowerHost = host.toLower();
    if (bare.isEmpty() || lowerHost.isEmpty())
        return false;
    // The "." in front keeps the match on whole labels: for the domain "example.edu" the host
    // "sso.example.edu" matches and "myexample.edu" does not.
    return lowerHost == bare || lowerHost.endsWith(u'.' + bare);
}

std::optional<QByteArray> PortalAuth::encodeCookies(const QList<QNetworkCookie> &cookies, const QString &host)
{
    QList<StoredCookie> stored;
    for (const QNetworkCookie &cookie : cookies) {
        if (!cookieMatchesHost(cookie.domain(), host))
            continue;
        StoredCookie record { QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()),
            cookie.domain(), cookie.path(), cookie.isSecure(), std::nullopt };
        // A session cookie has no date to store, so `expires` stays empty. Milliseconds become the
        // fraction: 1500 ms is stored as 1.5.
        if (!cookie.isSessionCookie())
            record.expires = double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0;
        stored.append(record);
    }
    if (stored.isEmpty())
        return std::nullopt;
    return encodeJsonBytes(stored, JsonKeyStyle::FieldNames);
}

QList<QNetworkCookie> PortalAuth::decodeCookies(const QByteArray &data, const QDateTime &now)
{
    QList<StoredCookie> stored;
    try {
        stored = decodeJsonBytes<QList<StoredCookie>>(data);
    } catch (const JsonDecodeError &) {
        return {};
    }
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    QList<QNetworkCookie> cookies;
    for (const StoredCookie &record : stored) {
        // NaN compares false with everything and would slip past the `<=` test, so finiteness is
        // checked first. It also keeps NaN and infinity away from the integer cast below, which is
        // undefined for them. A cookie that expires exactly now is dropped.
        if (record.expires && (!std::isfinite(*record.expires) || *record.expires <= nowSeconds))
            continue;
        if (record.name.isEmpty())
            continue;
        QNetworkCookie cookie(record.name.toUtf8(), record.value.toUtf8());
        cookie.setDomain(record.domain);
        cookie.setPath(record.path);
        cookie.setSecure(record.secure);
        // Without a date the rebuilt cookie is a session cookie again, as it was when stored.
        // Otherwise seconds turn back into milliseconds, 1.5 into 1500, read as UTC.
        if (record.expires)
            cookie.setExpirationDate(
                QDateTime::fromMSecsSinceEpoch(qint64(*record.expires * 1000.0), Qt::UTC));
        cookies.append(cookie);
    }
    return cookies;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<PortalAuth::StoredCookie>;

} // namespace qvn
