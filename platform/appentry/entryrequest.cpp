// SPDX-License-Identifier: MIT
#include "platform/appentry/entryrequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace qvn {

namespace {

// Turns a launch's arguments into one request and carries it between processes as compact JSON.
// The launching side picks the request and encodes it; the receiving side decodes it and checks
// size, shape and value again before using any of it. The command line and the decoder share one
// link test, so both accept the same kind of text.
const QLatin1String kLinkKey("link");
const QLatin1String kSearchItemKey("search_item");

bool isLink(const QString &text)
{
    // "invite?code=AB12" parses as a valid relative URL, so only the scheme test turns it away.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

EntryRequest EntryRequest::fromCommandLine(const QStringList &positional, const QString &searchItemId)
{
    if (!searchItemId.isEmpty())
        return searchItem(searchItemId);
    for (const QString &argument : positional) {
        if (isLink(argument))
            return link(argument);
    }
    return {};
}

QByteArray EntryRequest::encode() const
{
    QJsonObject object;
    if (kind == Kind::Link)
        object.insert(kLinkKey, value);
    else if (kind == Kind::SearchItem)
        object.insert(kSearchItemKey, value);
    // Activate inserts no key, so it travels as "{}".
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<EntryRequest> EntryRequest::decode(const QByteArray &message)
{
    // Checked before parsing, so an oversized message costs no parse; exactly 65536 bytes still
    // passes.
    if (message.size() > kMaxMessageBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const bool hasLink = object.contains(kLinkKey);
    const bool hasItem = object.contains(kSearchItemKey);
    if (hasLink && hasItem)
        return std::nullopt;
    // Both {} and {"from":"desktop"} end here as Activate, not as a failure.
    if (!hasLink && !hasItem)
        return EntryRequest();
    const QJsonValue value = object.value(hasLink ? kLinkKey : kSearchItemKey);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    if (hasLink && !isLink(value.toString()))
        return std::nullopt;
    return EntryRequest { hasLink ? Kind::Link : Kind::SearchItem, value.toString() };
}

} // namespace qvn
