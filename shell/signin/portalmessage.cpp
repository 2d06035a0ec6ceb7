// SPDX-License-Identifier: MIT
#include "shell/signin/portalmessage.h"

#include "core/urlpath.h"
#include "shell/signin/portalorigins.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qvn {

// Turns a message posted by the sign-in page into a typed outcome, and builds the page address and
// provider origins. `read` checks the sender before `decode` sees the body, so a message from
// another origin or a framed page stays Dropped whatever it holds.
bool PortalMessage::acceptsSender(const QUrl &baseURL, const QString &origin, bool mainFrame)
{
    return mainFrame && PortalOrigins(baseURL, {}).acceptsMessageFrom(origin);
}

PortalMessage PortalMessage::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    PortalMessage message;
    // A session is tried first; a decoding error only means the object is something else, and it
    // falls through to Failure. The kind is set after decoding succeeds.
    try {
        message.session = decodeJsonBytes<SSOSessionDTO>(json);
        message.kind = Kind::Session;
        return message;
    } catch (const JsonDecodeError &) {
    }
    message.kind = Kind::Failure;
    const QJsonValue detail = document.object().value(QStringLiteral("detail"));
    // A blank text would leave the failure with nothing to show.
    const QString text = detail.isString() ? detail.toString().trimmed() : QString();
    message.detail = text.isEmpty() ? QString::fromLatin1(kDefaultDetail) : text;
    return message;
}

PortalMessage PortalMessage::read(
    const QUrl &baseURL, const QByteArray &json, const QString &origin, bool mainFrame)
{
    if (!acceptsSender(baseURL, origin, mainFrame))
        return {};
    return decode(json);
}

QUrl portalPageURL(const QUrl &baseURL)
{
    QUrl url = appendingURLPath(baseURL, u"auth/session");
    url.setQuery(QStringLiteral("client=ios"));
    // A null string removes the fragment together with its "#"; an empty one would keep the "#".
    url.setFragment(QString());
    return url;
}

QStringList portalProviderOrigins(const AppConfig &config)
{
    // An entry that is no http(s) URL becomes an empty string here, which `PortalOrigins` later
    // leaves out.
    QStringList origins;
    for (const QUrl &origin : config.portalProviderOrigins)
        origins.append(PortalOrigins::originOf(origin));
    return origins;
}

} // namespace qvn
