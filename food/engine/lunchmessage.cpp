// SPDX-License-Identifier: MIT
#include "food/engine/lunchmessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qvn {

// Runs the payload through a chain of checks and returns a default LunchMessage, which means
// refresh, at the first one that fails.
LunchMessage LunchMessage::classify(const QByteArray &payload)
{
    // Bytes that do not parse give a null document, so the isObject test rejects broken JSON as
    // well.
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    const QJsonValue id = object.value(QLatin1String("session_id"));
    if (!type.isString() || type.toString() != u"round.new" || !id.isString())
        return {};
    const QString sessionId = id.toString();
    // An empty id would name the session collection, not a session.
    if (sessionId.isEmpty() || sessionId.size() > kMaxSessionIdLength)
        return {};
    return { Action::follow, sessionId };
}

} // namespace qvn
