// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFile>

namespace qvn::dev {

namespace {

// Goes by the name's ending alone and never looks at the bytes. The match is case-sensitive, so
// "a.png" is a PNG while "a.PNG" falls through to the general binary type.
QByteArray contentTypeOf(const QString &file)
{
    if (file.endsWith(QStringLiteral(".png")))
        return "image/png";
    if (file.endsWith(QStringLiteral(".jpg")) || file.endsWith(QStringLiteral(".jpeg")))
        return "image/jpeg";
    return "application/octet-stream";
}

} // namespace

// Any caller may fetch these files without signing in. The pattern grows by one segment each
// round, so depth 2 registers "/media/{s1}/{s2}", and a path of five segments matches none of the
// four routes.
void addMediaRoutes(DevRouter &router, DevServer &server)
{
    // The router matches whole segments: one route per depth ("/media/dishes/<id>.png").
    QString pattern = QStringLiteral("/media");
    for (int depth = 1; depth <= 4; ++depth) {
        pattern += QStringLiteral("/{s%1}").arg(depth);
        router.add("GET", pattern, DevRouter::Access::Public, [&server, depth](DevRequest &request) {
            // Looked up on each request; without venue files each address answers 404.
            const DevVenueFiles *files = DevVenueFiles::of(server);
            QStringList segments;
            for (int i = 1; i <= depth; ++i)
                segments.append(request.args.value(QStringLiteral("s%1").arg(i)));
            const auto file = files ? files->resolveUnder(QStringLiteral("media"), segments) : std::nullopt;
            // An unresolved path leaves an empty name here, and the test of `file` comes before
            // open(), so that name is never opened.
            QFile in(file.value_or(QString()));
            if (!file || !in.open(QIODevice::ReadOnly))
                return DevResponse::error(404, QStringLiteral("Not found"));
            return DevResponse { 200, in.readAll(), contentTypeOf(*file), {} };
        });
    }
}

} // namespace qvn::dev
