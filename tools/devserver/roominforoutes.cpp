// SPDX-License-Identifier: MIT
#include "tools/devserver/devroominfo.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFile>

namespace qvn::dev {

void addRoomInfoRoutes(DevRouter &router, DevServer &server)
{
    // One object serves all requests to this route, so its counts carry over from one request to
    // the next.
    auto *info = new DevRoomInfo(DevVenueFiles::of(server), &server);
    router.add("GET", QStringLiteral("/roominfo"), DevRouter::Access::Public, [info](DevRequest &request) {
        const QString path = request.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        static const QString rooms = QStringLiteral("/v2/rooms/");
        static const QString images = QStringLiteral("/v2/files/");
        QString file;
        QByteArray type = "application/json";
        // The wanted path arrives as a query value: "/v2/rooms/x" gives the key "x". A path with
        // neither prefix leaves `file` empty and ends in 404.
        if (path.startsWith(rooms)) {
            const QString key = path.mid(rooms.size());
            // Counted before the file is looked for, so requests for unknown rooms count as well.
            info->count(key);
            file = info->recordFile(key);
        } else if (path.startsWith(images)) {
            file = info->imageFile(path.mid(images.size()));
            type = "image/png";
        }
        QFile in(file);
        DevResponse response = (file.isEmpty() || !in.open(QIODevice::ReadOnly))
            ? DevResponse::error(404, QStringLiteral("Not found"))
            : DevResponse { 200, in.readAll(), type, {} };
        // Asked once for every request, after the answer is built, so a 404 can be held too.
        if (info->takeHold())
            response.holdMs = 0;
        return response;
    });
}

} // namespace qvn::dev
