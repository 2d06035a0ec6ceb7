// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace qvn::dev {

void addManifestRoutes(DevRouter &router, DevState &state)
{
    // The venue files at their fixed places, and the sample campus's positioning bundles.
    // The answer carries an entity tag; a matching "If-None-Match" gets 304.
    std::shared_ptr<DevBundleCatalog> catalog = state.bundles;
    router.add("GET", QStringLiteral("/api/bundles/manifest"), DevRouter::Access::SignedIn, [catalog](DevRequest &request) {
        DevResponse response = DevResponse::json(QJsonObject{
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("buildings"), catalog->buildings()},
            {QStringLiteral("venue"), QJsonObject{{QStringLiteral("index"), QStringLiteral("/venue/index.json")}}},
            {QStringLiteral("search_sqlite"), QStringLiteral("/venue/search.sqlite")}});
        const QByteArray etag =
            '"' + QCryptographicHash::hash(response.body, QCryptographicHash::Sha1).toHex().left(16) + '"';
        if (request.header("if-none-match") == etag) {
            response = DevResponse::empty(304);
        }
        response.headers.append(qMakePair(QByteArray("ETag"), etag));
        return response;
    });
}

} // namespace qvn::dev
