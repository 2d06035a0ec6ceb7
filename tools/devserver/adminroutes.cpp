// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

#include <QJsonArray>
#include <algorithm>

namespace qvn::dev {

namespace {

// Lets a running dev server be steered and inspected through "/__dev" endpoints: faults, reset,
// held answers, made-up friends, request counts and an echo. The handlers keep a reference to the
// server, so it must outlive the router. Those that touch DevState take its mutex themselves,
// because befriendMany works on the state without locking. Holding is changed and read through the
// server's own calls, and the GET and POST of "/__dev/hold" both report the list built by
// heldJson.
QJsonObject heldJson(const DevServer &server)
{
    QJsonArray held;
    for (const DevHeldAnswer &answer : server.heldAnswers()) {
        // The id leaves as a signed 64-bit number, a type QJsonValue can hold, and comes back
        // through quint64 when a client asks to release the answer.
        held.append(QJsonObject { { QStringLiteral("id"), qint64(answer.id) },
            { QStringLiteral("method"), QString::fromLatin1(answer.method) },
            { QStringLiteral("path"), answer.path }, { QStringLiteral("query"), answer.query },
            { QStringLiteral("body"), QString::fromUtf8(answer.requestBody) },
            { QStringLiteral("client_gone"), answer.clientGone } });
    }
    return { { QStringLiteral("held"), held } };
}

/// Makes `user` friends with `count` made-up users ("u-friend-01", … with the username
/// "friend01", …), made when missing; answers their ids in order. The last two have an empty and
/// a blank display name, so lists show how they stand in for names. At most 500.
QJsonObject befriendMany(DevState &state, const QString &user, int count)
{
    static const char *const kNames[] = { "Anna Ammann", "Bruno Keller", "Chiara Rossi", "Dario Meier",
        "Elif Yilmaz", "Femi Adeyemi", "Greta Lind", "Hugo Blanc", "Ines Duarte", "Jonas Berg", "Kaia Moe",
        "Luca Ferri", "Mira Novak", "Nils Holm", "Oona Virtanen", "Pablo Ruiz", "Quinn Avery", "Rosa Vidal" };
    constexpr int kNameCount = int(sizeof(kNames) / sizeof(kNames[0]));
    QJsonArray ids;
    // Clamped before the loop because the name choice below compares with `count`: asking for 600
    // makes 500, with the odd names on 499 and 500. Zero or a negative count gives an empty list.
    count = std::clamp(count, 0, 500);
    for (int i = 1; i <= count; ++i) {
        // Padded to at least two digits: 7 gives "07", 120 gives "120".
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString id = QStringLiteral("u-friend-") + number;
        // A user that exists keeps its name. After a call with 5, users 04 and 05 hold the empty
        // and the blank name; a later call with 20 leaves them so and adds 06 to 20, with 19 and
        // 20 odd as well.
        if (!state.users.contains(id)) {
            DevUser made;
            made.id = id;
            made.username = QStringLiteral("friend") + number;
            // The last position is tested first, so a count of 1 makes just the blank name. The
            // name list wraps round: with 18 names, i = 19 takes the first again.
            made.displayName = i == count ? QStringLiteral("   ")
                : i == count - 1          ? QString()
                                          : QString::fromLatin1(kNames[(i - 1) % kNameCount]);
            state.users.insert(id, made);
        }
        // `user` may be one of the made-up users itself. It is then not made its own friend, but
        // its id still stands in the answer. Friendship is entered on both sides.
        if (id != user) {
            state.friends[user].insert(id);
            state.friends[id].insert(user);
        }
        ids.append(id);
    }
    return { { QStringLiteral("friends"), ids } };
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
        // Taken after the faults and the holding are cleared, so the state is locked for its own
        // reset alone.
        QMutexLocker lock(&server.state().mutex);
        server.state().reset();
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    // Held answers: start or stop holding by path prefix, release one by its id.
    router.add("POST", QStringLiteral("/__dev/hold"), Access::Public, [&server](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        // "hold", "stop" and "release" may come in one body and are carried out in that order. The
        // type checks make a missing or wrongly typed field mean "leave as it is".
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
        // Built after the changes above, so the client sees the list as its own request left it.
        answer.insert(QStringLiteral("held"), heldJson(server).value(QStringLiteral("held")));
        return DevResponse::json(answer);
    });
    router.add("GET", QStringLiteral("/__dev/hold"), Access::Public,
        [&server](DevRequest &) { return DevResponse::json(heldJson(server)); });

    // A crowd of friends for a user: {"user": "u-ada", "count": 20}.
    router.add("POST", QStringLiteral("/__dev/friends"), Access::Public, [&server](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString user = body.value(QStringLiteral("user")).toString();
        // Held from the user check to the end of befriendMany, so the user can't vanish between
        // the two under another handler that takes this mutex.
        QMutexLocker lock(&server.state().mutex);
        if (!server.state().users.contains(user))
            return DevResponse::error(404, QStringLiteral("No such user"));
        // A missing "count" reads as 0 and answers an empty list.
        return DevResponse::json(
            befriendMany(server.state(), user, body.value(QStringLiteral("count")).toInt()));
    });

    router.add("GET", QStringLiteral("/__dev/counts"), Access::Public, [&server](DevRequest &) {
        QJsonObject counts;
        // Kept in a named variable so that begin and end belong to the same hash.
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
        // The presence of the item decides, not its value: "?set_cookie=0" adds the cookie too.
        if (request.query.hasQueryItem(QStringLiteral("set_cookie")))
            response.headers.append(
                qMakePair(QByteArray("Set-Cookie"), QByteArray("portal_session=dev; Path=/; HttpOnly")));
        return response;
    });
}

} // namespace qvn::dev
