// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

#include <QJsonArray>

namespace qvn::dev {

namespace {

QJsonObject heldJson(const DevServer &server)
{
    QJsonArray held;
    for (const DevHeldAnswer &answer : server.heldAnswers()) {
        held.append(QJsonObject { { QStringLiteral("id"), qint64(answer.id) },
            { QStringLiteral("method"), QString::fromLatin1(answer.method) },
            { QStringLiteral("path"), answer.path }, { QStringLiteral("query"), answer.query },
            { QStringLiteral("body"), QString::fromUtf8(answer.requestBody) },
            { QStringLiteral("client_gone"), answer.clientGone } });
    }
    return { { QStringLiteral("held"), held } };
}

} // namespace

void addAdminRoutes(DevRouter &router, DevServer &server)
{
    using Access = DevRouter::Access;

    router.add("POST", QStringLiteral("/__dev/faults"), Access::Public, [&server](DevRequest &request) {
        server.setFaults(DevFaults::fromJson(request.jsonBody()));
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    router.add("POST", QStringLiteral("/__dev/reset"), Access::Public, [&server](DevRequest &) {
        server.setFaults({});
        server.stopHolding();
        QMutexLocker lock(&server.state().mutex);
        server.state().reset();
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    // Held answers: start or stop holding by path prefix, release one by its id.
    router.add("POST", QStringLiteral("/__dev/hold"), Access::Public, [&server](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        if (body.value(QStringLiteral("hold")).isString())
            server.holdAnswers(body.value(QStringLiteral("hold")).toString());
        if (body.value(QStringLiteral("stop")).isString())
            server.stopHolding(body.value(QStringLiteral("stop")).toString());
        QJsonObject answer;
        if (body.value(QStringLiteral("release")).isDouble()) {
            const bool released
                = server.releaseAnswer(quint64(body.value(QStringLiteral("release")).toInteger()));
            answer.insert(QStringLiteral("released"), released);
        }
        answer.insert(QStringLiteral("held"), heldJson(server).value(QStringLiteral("held")));
        return DevResponse::json(answer);
    });
    router.add("GET", QStringLiteral("/__dev/hold"), Access::Public,
        [&server](DevRequest &) { return DevResponse::json(heldJson(server)); });

    router.add("GET", QStringLiteral("/__dev/counts"), Access::Public, [&server](DevRequest &) {
        QJsonObject counts;
        const QHash<QString, int> byPath = server.requestCountsByPath();
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
            counts.insert(it.key(), it.value());
        return DevResponse::json(counts);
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
