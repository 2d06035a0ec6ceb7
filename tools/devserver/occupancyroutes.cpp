// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QJsonDocument>

namespace qvn::dev {

namespace {

using Access = DevRouter::Access;

// The one place that builds the channel name, so both publishers below reach the same subscribers:
// "A" becomes "occupancy:A".
QString occupancyChannel(const QString &building)
{
    return QStringLiteral("occupancy:") + building;
}

// The message names the building but carries no records; a subscriber has to fetch those from
// "/api/occupancy".
QByteArray changedMessage(const QString &building)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("occupancy.changed") },
                             { QStringLiteral("building"), building } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Fills the shared occupancy once while the routes are being registered, then serves it from
// memory. The read route needs a signed-in user and hands over the state's own clock, so the
// records follow the server's idea of now.
void addOccupancyRoutes(DevRouter &router, DevServer &server, bool admin)
{
    DevState &state = server.state();
    {
        // Without venue files the default root is read instead. The result of loading is dropped
        // on purpose, so the routes are registered whatever it was.
        const DevVenueFiles *files = DevVenueFiles::of(server);
        QMutexLocker lock(&state.mutex);
        (void)state.occupancy.loadFrom(files ? files->root() : DevVenueFiles::defaultRoot());
    }

    router.add("GET", QStringLiteral("/api/occupancy"), Access::SignedIn, [&state](DevRequest &request) {
        const QString building = request.query.queryItemValue(QStringLiteral("building"));
        QMutexLocker lock(&state.mutex);
        return DevResponse::json(state.occupancy.records(building, state.now()));
    });

    if (!admin)
        return;
    // {"building": code, "records": [...]}: replaces that building's records and publishes the
    // change on its channel. Answers how many subscribers got the message.
    router.add("POST", QStringLiteral("/__dev/occupancy"), Access::Public, [&server](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString building = body.value(QStringLiteral("building")).toString();
        // "records" must be a list but may be empty, which replaces the building's records with
        // none.
        if (building.isEmpty() || !body.value(QStringLiteral("records")).isArray())
            return DevResponse::error(400, QStringLiteral("building and records are required"));
        QList<QJsonObject> records;
        for (const QJsonValue &record : body.value(QStringLiteral("records")).toArray()) {
            // Entries that are not objects are passed over without an error: [{}, 5] leaves one
            // record.
            if (record.isObject())
                records.append(record.toObject());
        }
        {
            // The scope ends the lock before publishing. The records are replaced first, so a
            // subscriber that asks as soon as the message arrives already gets the new ones.
            QMutexLocker lock(&server.state().mutex);
            server.state().occupancy.replace(building, records);
        }
        const int delivered = server.publish(occupancyChannel(building), changedMessage(building));
        return DevResponse::json(QJsonObject { { QStringLiteral("delivered"), delivered } });
    });
}

// Has the stored occupancy change one building, then announces it just as the POST route does.
// Returns the building's code, or an empty text when nothing changed, in which case nothing is
// published.
QString changeOccupancy(DevServer &server)
{
    QString building;
    {
        QMutexLocker lock(&server.state().mutex);
        building = server.state().occupancy.changeOne();
    }
    if (!building.isEmpty())
        server.publish(occupancyChannel(building), changedMessage(building));
    return building;
}

} // namespace qvn::dev
