// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

#include <QJsonArray>

namespace qvn::dev {

namespace {

DevResponse authModeAnswer(const DevState &state)
{
    switch (state.authMode) {
    case DevAuthMode::password:
        break;
    case DevAuthMode::both: {
        QJsonObject mode { { QStringLiteral("auth_mode"), QStringLiteral("proxy-headers") },
            { QStringLiteral("sources"),
                QJsonArray { QStringLiteral("proxy-headers"), QStringLiteral("password") } },
            { QStringLiteral("session_url"), QStringLiteral("/auth/session") } };
        if (!state.directBaseUrl.isEmpty())
            mode.insert(QStringLiteral("direct_base_url"), state.directBaseUrl);
        return DevResponse::json(mode);
    }
    case DevAuthMode::broken: {
        // Says it is JSON but is not (an HTML page would read as the portal's answer).
        DevResponse response;
        response.body = QByteArrayLiteral("mode unavailable");
        return response;
    }
    }
    return DevResponse::json(QJsonObject { { QStringLiteral("auth_mode"), QStringLiteral("password") },
        { QStringLiteral("sources"), QJsonArray { QStringLiteral("password") } } });
}

} // namespace

void addAuthRoutes(DevRouter &router, DevState &state, bool admin)
{
    using Access = DevRouter::Access;

    // The key is only ever hashed here: never stored, logged or sent back.
    router.add("POST", QStringLiteral("/api/auth/login"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString username = body.value(QStringLiteral("username")).toString();
        const QString authKey = body.value(QStringLiteral("auth_key")).toString();
        QMutexLocker lock(&state.mutex);
        const auto userId = state.userIdByName(username);
        // The same answer, after the same work, for an unknown user and a wrong key: no probing
        // for user names, by the answer or by its time.
        static const DevAuthKey nobody = DevAuthKey::fromKey(QByteArray(DevAuthKey::kKeySize, '\0'));
        const DevAuthKey stored = userId ? state.users.value(*userId).authKey : nobody;
        if (!stored.matches(authKey) || !userId)
            return DevResponse::error(401, QStringLiteral("Wrong username or password"));
        QJsonObject answer = state.keyStateJson(*userId);
        answer.insert(QStringLiteral("user_id"), *userId);
        answer.insert(QStringLiteral("token"), state.issueToken(*userId));
        return DevResponse::json(answer);
    });

    // Every token the request names ends, whichever header carries it: a client that signs in
    // with "Authorization: Bearer" alone must be able to sign out the same way.
    router.add("POST", QStringLiteral("/api/auth/logout"), Access::Public, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        state.revokeToken(QString::fromUtf8(request.header("x-qvn-token")));
        state.revokeToken(request.bearerToken());
        return DevResponse::json(QJsonObject {});
    });

    router.add("GET", QStringLiteral("/api/auth/mode"), Access::Public, [&state](DevRequest &) {
        QMutexLocker lock(&state.mutex);
        return authModeAnswer(state);
    });

    router.add("GET", QStringLiteral("/api/health"), Access::Public, [](DevRequest &) {
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    if (!admin)
        return;

    // {"username", "auth_key" (Base64 of 32 bytes), "e2e" (optional)}: the user signs in with
    // this key from now on (tests derive it at a small round count). Only its salted hash is kept.
    router.add("POST", QStringLiteral("/__dev/auth-key"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QByteArray key = DevAuthKey::decodeKey(body.value(QStringLiteral("auth_key")).toString());
        if (key.isEmpty())
            return DevResponse::error(400, QStringLiteral("auth_key must be Base64 of 32 bytes"));
        QMutexLocker lock(&state.mutex);
        const auto userId = state.userIdByName(body.value(QStringLiteral("username")).toString());
        if (!userId)
            return DevResponse::error(404, QStringLiteral("no such user"));
        DevUser &user = state.users[*userId];
        user.authKey = DevAuthKey::fromKey(key);
        const QString e2e = body.value(QStringLiteral("e2e")).toString();
        if (!e2e.isEmpty())
            user.e2e = e2e;
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });

    // {"mode": "password" | "both" | "broken", "direct_base_url" (optional, with "both")}.
    router.add("POST", QStringLiteral("/__dev/auth-mode"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString mode = body.value(QStringLiteral("mode")).toString();
        QMutexLocker lock(&state.mutex);
        if (mode == u"password")
            state.authMode = DevAuthMode::password;
        else if (mode == u"both")
            state.authMode = DevAuthMode::both;
        else if (mode == u"broken")
            state.authMode = DevAuthMode::broken;
        else
            return DevResponse::error(400, QStringLiteral("mode must be password, both or broken"));
        state.directBaseUrl = body.value(QStringLiteral("direct_base_url")).toString();
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });
}

} // namespace qvn::dev
