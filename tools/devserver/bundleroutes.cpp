// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

namespace qvn::dev {

// Serves bundle files by folder, revision and name from a DevBundleCatalog, and in admin mode lets
// a POST configure that same catalog and answers its buildings. Both handlers hold their own
// shared pointer, copied from the state when the routes are added, so assigning another catalog to
// `state.bundles` later would not reach them.
void addBundleRoutes(DevRouter &router, DevState &state, bool admin)
{
    using Access = DevRouter::Access;
    std::shared_ptr<DevBundleCatalog> catalog = state.bundles;

    router.add("GET", QStringLiteral("/bundles/{folder}/{revision}/{file}"), Access::SignedIn,
        [catalog](DevRequest &request) {
            const auto bytes = catalog->file(request.args.value(QStringLiteral("folder")),
                request.args.value(QStringLiteral("revision")), request.args.value(QStringLiteral("file")));
            if (!bytes)
                return DevResponse::error(404, QStringLiteral("No such bundle file"));
            DevResponse response;
            response.body = *bytes;
            // Judged by the requested name, case-sensitively: "a.JSON" is sent as an octet stream.
            response.contentType = request.args.value(QStringLiteral("file")).endsWith(u".json")
                ? "application/json"
                : "application/octet-stream";
            return response;
        });

    if (admin) {
        router.add("POST", QStringLiteral("/__dev/bundles"), Access::Public, [catalog](DevRequest &request) {
            catalog->configure(request.jsonBody());
            return DevResponse::json(QJsonObject { { QStringLiteral("buildings"), catalog->buildings() } });
        });
    }
}

} // namespace qvn::dev
