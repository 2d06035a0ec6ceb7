// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFile>

namespace qvn::dev {

// Serves the venue files to signed-in users, straight from disk. One handler is registered for
// each path depth from one to six; it collects the matched segments in order, lets DevVenueFiles
// turn them into a file path and answers with the bytes. A path that does not resolve and a file
// that cannot be opened both give the same 404.
void addVenueRoutes(DevRouter &router, DevServer &server)
{
    auto *files = new DevVenueFiles(&server);
    // The router matches whole segments: one route per depth, deep enough for
    // "/venue/<version>/buildings/<code>/<level>.geojson".
    QString pattern = QStringLiteral("/venue");
    for (int depth = 1; depth <= 6; ++depth) {
        pattern += QStringLiteral("/{s%1}").arg(depth);
        router.add("GET", pattern, DevRouter::Access::SignedIn, [files, depth](DevRequest &request) {
            // Counted before the lookup, so requests that end in 404 are included.
            files->count(request.path);
            QStringList segments;
            for (int i = 1; i <= depth; ++i)
                segments.append(request.args.value(QStringLiteral("s%1").arg(i)));
            const auto file = files->resolve(segments);
            if (!file)
                return DevResponse::error(404, QStringLiteral("Not found"));
            QFile in(*file);
            if (!in.open(QIODevice::ReadOnly))
                return DevResponse::error(404, QStringLiteral("Not found"));
            const bool json
                = file->endsWith(QStringLiteral(".json")) || file->endsWith(QStringLiteral(".geojson"));
            return DevResponse { 200, in.readAll(),
                json ? QByteArray("application/json") : QByteArray("application/octet-stream"), {} };
        });
    }
}

} // namespace qvn::dev
