// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

#include <QJsonArray>

namespace qvn::dev {

void addAuthRoutes(DevRouter &router, DevState &state)
{
    using Access = DevRouter::Access;

    router.add("POST", QStringLiteral("/api/auth/login"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString username = body.value(QStringLiteral("username")).toString();
        const QString authKey = body.value(QStringLiteral("auth_key")).toString();
        QMutexLocker lock(&state.mutex);
        const auto userId = state.userIdByName(username);
        // The same answer for an unknown user and a wrong key: no probing for user names.
        if (!userId || authKey.isEmpty() || state.users.value(*userId).authKey != authKey)
            return DevResponse::error(401, QStringLiteral("Wrong username or password"));
        const QString token = state.issueToken(*userId);
        return DevResponse::json(
            QJsonObject { { QStringLiteral("user_id"), *userId }, { QStringLiteral("token"), token } });
    });

    router.add("POST", QStringLiteral("/api/auth/logout"), Access::Public, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        state.tokens.remove(QString::fromUtf8(request.header("x-qvn-token")));
        return DevResponse::json(QJsonObject {});
    });

    router.add("GET", QStringLiteral("/api/auth/mode"), Access::Public, [](DevRequest &) {
        return DevResponse::json(QJsonObject { { QStringLiteral("auth_mode"), QStringLiteral("password") },
            { QStringLiteral("sources"), QJsonArray { QStringLiteral("password") } } });
    });

    router.add("GET", QStringLiteral("/api/health"), Access::Public, [](DevRequest &) {
        return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
    });
}

} // namespace qvn::dev
