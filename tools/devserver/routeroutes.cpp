// SPDX-License-Identifier: MIT
// POST "/api/route": a route planned on the campus walk graph the way the phone plans one.
#include "core/types/jsoncodec.h"
#include "core/types/routerecords.h"
#include "guidance/routing/routeplanner.h"
#include "tools/devserver/devnavdata.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

#include <QJsonDocument>
#include <cmath>

namespace qvn::dev {

namespace {

/// Where a route starts or ends, as the planner takes it.
struct Endpoint
{
    // Longitude comes first: the Endpoint initialisers below write { lon, lat }, and a swapped
    // pair would still compile.
    NavLonLat pos;
    std::optional<std::string> level;
    std::optional<std::string> room; ///< the destination room, when the endpoint named one
    QString name; ///< for the arrival step
};

/// The checked request body.
struct RouteBody
{
    // Kept as sent. Only the presence of a room, a point of interest or a point has been checked;
    // resolve() looks the place up later.
    QJsonObject from;
    QJsonObject to;
    bool stepFree = false;
    NavGraph::Vertical vertical = NavGraph::Vertical::any;
};

// A missing key and an explicit null count the same, so a client may send null for the members it
// does not use.
bool given(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

/// The endpoint object under `side`, when it names a room, a point of interest or a point.
std::optional<QJsonObject> endpointObject(const QJsonObject &body, const char *side)
{
    // toObject() gives an empty object for a missing member or one of another type, so "from": 5
    // is refused just like no "from" at all.
    const QJsonObject endpoint = body.value(QLatin1String(side)).toObject();
    const JsonKeyedObject keyed(endpoint);
    if (given(keyed.value("roomId")) || given(keyed.value("poiId")) || given(keyed.value("point")))
        return endpoint;
    return std::nullopt;
}

/// A point that is a point: finite numbers on the globe (JSON cannot say NaN, but a number too
/// large for a double reads as infinity).
bool usablePoint(const QJsonValue &value)
{
    const JsonKeyedObject point(value.toObject());
    const QJsonValue lon = point.value("lon");
    const QJsonValue lat = point.value("lat");
    return value.isObject() && lon.isDouble() && lat.isDouble() && std::abs(lon.toDouble()) <= 180
        && std::abs(lat.toDouble()) <= 90;
}

/// The body, checked; or nothing with `refusal` set to the 400 answer saying why.
std::optional<RouteBody> checkedRouteBody(const QByteArray &bytes, DevResponse &refusal)
{
    // Returning nullopt lets each check below end with one statement that both fills the caller's
    // answer and leaves the function.
    const auto refuse = [&refusal](const QString &detail) {
        refusal = DevResponse::error(400, detail);
        return std::nullopt;
    };
    // A syntax error or an empty body gives a null document, so the one isObject() test covers
    // those as well as arrays.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return refuse(QStringLiteral("The body is not a JSON object."));
    const QJsonObject body = document.object();
    RouteBody checked;
    // "from" is checked first, so when both sides are bad the answer names "from".
    for (const char *side : { "from", "to" }) {
        const auto endpoint = endpointObject(body, side);
        if (!endpoint)
            return refuse(
                QStringLiteral("\"%1\" needs a room_id, poi_id or point.").arg(QLatin1String(side)));
        // Checked even when a room or point of interest is given too and would win in resolve(): a
        // bad point refuses the body either way.
        const QJsonValue point = JsonKeyedObject(*endpoint).value("point");
        if (given(point) && !usablePoint(point))
            return refuse(
                QStringLiteral("The point of \"%1\" needs finite lon and lat.").arg(QLatin1String(side)));
        (qstrcmp(side, "from") == 0 ? checked.from : checked.to) = *endpoint;
    }
    const JsonKeyedObject keyed(body);
    const QJsonValue stepFree = keyed.value("stepFree");
    if (given(stepFree) && !stepFree.isBool())
        return refuse(QStringLiteral("step_free must be true or false."));
    checked.stepFree = stepFree.toBool(false);
    const QJsonValue vertical = keyed.value("vertical");
    // The default "any" stands in for a missing value but also for one that is no string, so
    // "vertical": 3 would read as "any". That is why isString() is asked separately.
    const auto known = verticalFromText(vertical.toString(QStringLiteral("any")).toStdString());
    if (given(vertical) && (!vertical.isString() || !known))
        return refuse(QStringLiteral("Unknown vertical; use any, stairs or lift."));
    checked.vertical = known.value_or(NavGraph::Vertical::any);
    return checked;
}

// Turns empty text into no value, so the planner sees no level instead of a level named "".
std::optional<std::string> stdText(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text->toStdString();
}

/// A room or point of interest of the search database, else a room of the walk graph.
std::optional<Endpoint> placeEndpoint(const QString &id, bool isRoom, NavSearchDB *db, const NavGraph &graph)
{
    // A document without both coordinates is no use as an endpoint, so a room found without them
    // still gets its chance in the graph below.
    if (const auto doc = db ? db->document(id) : std::nullopt; doc && doc->lon && doc->lat)
        return Endpoint { { *doc->lon, *doc->lat }, stdText(doc->levelId),
            isRoom ? std::optional(id.toStdString()) : std::nullopt, doc->title };
    // The order of the tests matters: the iterator is compared with end() before it is read, and
    // the node list must not be empty before front() is taken. An id given as a point of interest
    // is never looked for among the graph's rooms.
    const auto room = graph.roomIndex.find(id.toStdString());
    if (!isRoom || room == graph.roomIndex.end() || graph.roomNodes[std::size_t(room->second)].empty())
        return std::nullopt;
    // Room id to room index to node list to node: if the index is 4 and roomNodes[4] holds 17 and
    // 18, the endpoint is at nodes[17].
    const NavGraph::Node &node = graph.nodes[std::size_t(graph.roomNodes[std::size_t(room->second)].front())];
    return Endpoint { node.pos, node.level, id.toStdString(), id };
}

/// The endpoint of a checked body member; nothing with `refusal` set when its place is unknown.
std::optional<Endpoint> resolve(
    const QJsonObject &object, NavSearchDB *db, const NavGraph &graph, DevResponse &refusal)
{
    const JsonKeyedObject keyed(object);
    // The room wins over the point of interest, and both over the point. The first id given
    // decides: when it is unknown the answer is 404, with no fallback to the next member.
    for (const auto &[key, isRoom] : { std::pair { "roomId", true }, std::pair { "poiId", false } }) {
        const QJsonValue id = keyed.value(key);
        if (!given(id))
            continue;
        if (auto endpoint = placeEndpoint(id.toString(), isRoom, db, graph))
            return endpoint;
        refusal = DevResponse::error(404,
            (isRoom ? QStringLiteral("Unknown room \"%1\".")
                    : QStringLiteral("Unknown point of interest \"%1\"."))
                .arg(id.toString()));
        return std::nullopt;
    }
    // Reached only when neither id was given, so checkedRouteBody() has already made sure that the
    // point is there and its numbers are usable.
    const JsonKeyedObject point(keyed.value("point").toObject());
    return Endpoint { { point.value("lon").toDouble(), point.value("lat").toDouble() },
        stdText(point.value("levelId").isString() ? std::optional(point.value("levelId").toString())
                                                  : std::nullopt),
        std::nullopt, QStringLiteral("your destination") };
}

// Only the destination passes on its room and name; of the start, position and level are used.
RouteQuery routeQuery(const Endpoint &from, const Endpoint &to, const RouteBody &body,
    const QHash<QString, DevNavData::Level> &levels)
{
    RouteQuery query;
    query.startLon = from.pos.lon;
    query.startLat = from.pos.lat;
    query.startLevel = from.level;
    query.destinationLon = to.pos.lon;
    query.destinationLat = to.pos.lat;
    query.destinationLevel = to.level;
    query.destinationRoom = to.room;
    query.destinationName = to.name.toStdString();
    query.stepFree = body.stepFree;
    query.vertical = body.vertical;
    // Both lookups capture the hash by value, since the parameter is a reference that may be gone
    // when the planner calls them. QHash shares its data, so the copies are cheap.
    query.levelName = [levels](const std::string &id) {
        const QString level = QString::fromStdString(id);
        if (const auto it = levels.constFind(level); it != levels.cend() && !it->name.isEmpty())
            return it->name.toStdString();
        // A level without a name shows the last part of its id: "main.north.2" becomes "2", and an
        // id without a dot stays whole.
        return level.section(u'.', -1).toStdString();
    };
    query.verticalOrder = [levels](const std::string &id) -> std::optional<int> {
        if (const auto it = levels.constFind(QString::fromStdString(id)); it != levels.cend())
            return it->verticalOrder;
        return std::nullopt;
    };
    return query;
}

} // namespace

void addRouteRoutes(DevRouter &router, DevServer &server)
{
    // Fetched once at registration and captured as a plain pointer, so it must stay valid as long
    // as the handler can be called.
    DevNavData *data = DevNavData::of(server);
    router.add("POST", QStringLiteral("/api/route"), DevRouter::Access::SignedIn,
        [&server, data](DevRequest &request) {
            DevResponse refusal;
            const auto body = checkedRouteBody(request.body, refusal);
            if (!body)
                return refusal;
            // Holding the shared pointer keeps this graph alive until the plan is encoded.
            const std::shared_ptr<const NavGraph> graph = data->graph();
            if (!graph)
                return DevResponse::error(503, QStringLiteral("No walk graph on this server."));
            const std::shared_ptr<NavSearchDB> db = data->search();
            const auto from = resolve(body->from, db.get(), *graph, refusal);
            // The destination is resolved only after the start was found, so `refusal` keeps the
            // error of the first side that failed.
            const auto to = from ? resolve(body->to, db.get(), *graph, refusal) : std::nullopt;
            if (!from || !to)
                return refusal;
            RouteQuery query = routeQuery(*from, *to, *body, data->levels());
            {
                // Spots blocked for everyone and those the caller's own reports avoid.
                QMutexLocker lock(&server.state().mutex);
                // Copied into the query under a lock that ends with this block, so planning does
                // not hold up other handlers waiting for the state.
                for (const QString &edge : server.state().routeReports.avoidedFor(request.userId))
                    query.avoid.insert(edge.toStdString());
            }
            if (const auto plan = RoutePlanner::plan(*graph, query))
                return DevResponse::json(encodeJson(plan->route).toObject());
            QMutexLocker lock(&server.state().mutex);
            // A reason set in the state replaces the plain error text; the status is 404 in both
            // cases.
            if (const auto reason = server.state().noRouteReason)
                return DevResponse::json(QJsonObject { { QStringLiteral("reason"), *reason } }, 404);
            return DevResponse::error(404, QStringLiteral("no route between rooms"));
        });
}

} // namespace qvn::dev
