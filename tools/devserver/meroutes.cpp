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
}

} // namespace qvn::dev
