// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

namespace qvn::dev {

void addAdminRoutes(DevRouter &router, DevServer &server)
{
    using Access = DevRouter::Access;

    router.add("POST", QStringLiteral("/__dev/faults"), Access::Public, [&server](DevRequest &request) {
        server.setFaults(DevFaults::fromJson(request.jsonBody()));
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    router.add("POST", QStringLiteral("/__dev/reset"), Access::Public, [&server](DevRequest &) {
        server.setFaults({});
        QMutexLocker lock(&server.state().mutex);
        server.state().reset();
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    // What arrived, so tests can check the headers a client sends over a real socket.
    // "?set_cookie=1" adds a cookie to the answer, as the portal does after sign-in.
    router.add("GET", QStringLiteral("/__dev/echo"), Access::Public, [](DevRequest &request) {
        QJsonObject headers;
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
            headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
        DevResponse response = DevResponse::json(
            QJsonObject { { QStringLiteral("method"), QString::fromLatin1(request.method) },
                { QStringLiteral("path"), request.path },
                { QStringLiteral("query"), request.query.toString(QUrl::FullyEncoded) },
                { QStringLiteral("headers"), headers } });
        if (request.query.hasQueryItem(QStringLiteral("set_cookie")))
            response.headers.append(
                qMakePair(QByteArray("Set-Cookie"), QByteArray("portal_session=dev; Path=/; HttpOnly")));
        return response;
    });
}

} // namespace qvn::dev
