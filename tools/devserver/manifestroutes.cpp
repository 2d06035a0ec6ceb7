// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

namespace qvn::dev {

void addManifestRoutes(DevRouter &router, DevState &)
{
    // The sample campus's bundles are added by the features that write them; until then the
    // manifest names the venue files at their fixed places and no positioning bundle.
    router.add("GET", QStringLiteral("/api/bundles/manifest"), DevRouter::Access::SignedIn, [](DevRequest &) {
        return DevResponse::json(QJsonObject{
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("buildings"), QJsonObject{}},
            {QStringLiteral("venue"), QJsonObject{{QStringLiteral("index"), QStringLiteral("/venue/index.json")}}},
            {QStringLiteral("search_sqlite"), QStringLiteral("/venue/search.sqlite")}});
    });
}

} // namespace qvn::dev
