// SPDX-License-Identifier: MIT
#include "tools/devserver/devrelay.h"
#include "tools/devserver/devroutes.h"

#include <QJsonDocument>

namespace qvn::dev {

// Gives signed-in users the token for the relay and, with `admin`, lets a test publish on a
// channel and read the relay's counters. The handlers keep a reference to `relay`, so it must
// outlive the router's use of them.
void addRealtimeRoutes(DevRouter &router, DevRelay &relay, bool admin)
{
    using Access = DevRouter::Access;

    router.add("GET", QStringLiteral("/api/realtime/token"), Access::SignedIn, [&relay](DevRequest &request) {
        return DevResponse::json(
            QJsonObject { { QStringLiteral("token"), relay.issueToken(request.userId) } });
    });

    // The two routes below are open to callers without a sign-in, so leaving them unregistered is
    // what keeps them out of a server without `admin`.
    if (!admin)
        return;
    // Publishes on a channel as the server would: {"channel": "...", "text": "..."} or
    // {"channel": "...", "data_b64": "..."}; answers how many subscribers got it.
    router.add("POST", QStringLiteral("/__dev/publish"), Access::Public, [&relay](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString channel = body.value(QStringLiteral("channel")).toString();
        if (channel.isEmpty())
            return DevResponse::error(400, QStringLiteral("channel missing"));
        // "data_b64" wins when both keys are present and allows bytes that are not text: "aGk=" is
        // published as the two bytes of "hi". With neither key an empty message is published.
        const QByteArray data = body.contains(QStringLiteral("data_b64"))
            ? QByteArray::fromBase64(body.value(QStringLiteral("data_b64")).toString().toLatin1())
            : body.value(QStringLiteral("text")).toString().toUtf8();
        const int receivers = relay.hub().publish(channel, data);
        return DevResponse::json(QJsonObject { { QStringLiteral("receivers"), receivers } });
    });

    router.add("GET", QStringLiteral("/__dev/relay"), Access::Public, [&relay](DevRequest &request) {
        // Only "connections" covers the whole relay; the other three numbers belong to the channel
        // asked for.
        const QString channel = request.query.queryItemValue(QStringLiteral("channel"), QUrl::FullyDecoded);
        return DevResponse::json(
            QJsonObject { { QStringLiteral("connections"), relay.hub().connectionCount() },
                { QStringLiteral("subscribers"), relay.hub().subscriberCount(channel) },
                { QStringLiteral("subscribe_requests"), relay.hub().subscribeRequests(channel) },
                { QStringLiteral("unsubscribe_requests"), relay.hub().unsubscribeRequests(channel) } });
    });
}

} // namespace qvn::dev
