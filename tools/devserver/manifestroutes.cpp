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
    router.add("GET", QStringLiteral("/api/bundles/manifest"), DevRouter::Access::SignedIn,
        [catalog, &state](DevRequest &request) {
            // Tests publish another venue version through DevState::venueIndexPath/venueSearchPath
            // (an empty text leaves the key out).
            QMutexLocker lock(&state.mutex);
            const QString venueIndex = state.venueIndexPath.value_or(QStringLiteral("/venue/index.json"));
            const QString venueSearch
                = state.venueSearchPath.value_or(QStringLiteral("/venue/search.sqlite"));
            lock.unlock();
            QJsonObject manifest { { QStringLiteral("version"), QStringLiteral("1") },
                { QStringLiteral("buildings"), catalog->buildings() } };
            if (!venueIndex.isEmpty())
                manifest.insert(
                    QStringLiteral("venue"), QJsonObject { { QStringLiteral("index"), venueIndex } });
            if (!venueSearch.isEmpty())
                manifest.insert(QStringLiteral("search_sqlite"), venueSearch);
            DevResponse response = DevResponse::json(manifest);
            const QByteArray etag = '"'
                + QCryptographicHash::hash(response.body, QCryptographicHash::Sha1).toHex().left(16) + '"';
            if (request.header("if-none-match") == etag) {
                response = DevResponse::empty(304);
            }
            response.headers.append(qMakePair(QByteArray("ETag"), etag));
            return response;
        });
}

} // namespace qvn::dev
