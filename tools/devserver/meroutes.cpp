// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

namespace qvn::dev {

void addMeRoutes(DevRouter &router, DevState &state)
{
    using Access = DevRouter::Access;

    router.add("GET", QStringLiteral("/api/me"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        return DevResponse::json(state.meJson(request.userId));
    });

    router.add("PATCH", QStringLiteral("/api/me"), Access::SignedIn, [&state](DevRequest &request) {
        const QJsonObject patch = request.jsonBody();
        QMutexLocker lock(&state.mutex);
        DevUser &user = state.users[request.userId];
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (it.key() == u"display_name" && it->isString())
                user.displayName = it->toString();
            else if (it.key() == u"discoverable" && it->isBool())
                user.discoverable = it->toBool();
            else if (it.key() == u"route_vertical"
                && !QStringList { "any", "stairs", "lift" }.contains(it->toString()))
                return DevResponse::error(422, QStringLiteral("route_vertical must be any, stairs or lift"));
            else
                user.profile.insert(it.key(), it.value());
        }
        return DevResponse::json(state.meJson(request.userId));
    });

    router.add("POST", QStringLiteral("/api/me/photo"), Access::SignedIn, DevRouter::Body::Multipart,
        [&state](DevRequest &request) {
            if (!request.header("content-type").startsWith("multipart/form-data; boundary=")
                || !request.body.contains("filename=\"")) {
                return DevResponse::error(400, QStringLiteral("expected a multipart photo"));
            }
            QMutexLocker lock(&state.mutex);
            const QString url = QStringLiteral("/media/photos/") + request.userId + QStringLiteral(".jpg");
            state.users[request.userId].profile.insert(QStringLiteral("photo_url"), url);
            return DevResponse::json(QJsonObject { { QStringLiteral("photo_url"), url } });
        });

    router.add("DELETE", QStringLiteral("/api/me/photo"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        state.users[request.userId].profile.remove(QStringLiteral("photo_url"));
        return DevResponse::json(state.meJson(request.userId));
    });
}

} // namespace qvn::dev
