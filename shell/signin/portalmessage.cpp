// SPDX-License-Identifier: MIT
#include "shell/signin/portalmessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qvn {

bool PortalMessage::acceptsSender(const QUrl &baseURL, const QUrl &frameUrl, bool mainFrame)
{
    AppConfig config;
    config.baseURL = baseURL;
    return mainFrame && frameUrl.isValid() && !baseURL.host().isEmpty()
        && config.sendsCredentialsTo(frameUrl, std::nullopt);
}

PortalMessage PortalMessage::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    PortalMessage message;
    try {
        message.session = decodeJsonBytes<SSOSessionDTO>(json);
        message.kind = Kind::Session;
        return message;
    } catch (const JsonDecodeError &) {
    }
    message.kind = Kind::Failure;
    const QJsonValue detail = document.object().value(QStringLiteral("detail"));
    message.detail = detail.isString() ? detail.toString() : QString::fromLatin1(kDefaultDetail);
    return message;
}

PortalMessage PortalMessage::read(
    const QUrl &baseURL, const QByteArray &json, const QUrl &frameUrl, bool mainFrame)
{
    if (!acceptsSender(baseURL, frameUrl, mainFrame))
        return {};
    return decode(json);
}

QUrl portalPageURL(const QUrl &baseURL)
{
    QUrl url = baseURL;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/auth/session"));
    url.setQuery(QStringLiteral("client=ios"));
    url.setFragment(QString());
    return url;
}

} // namespace qvn
